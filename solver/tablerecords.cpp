// The table's palettes and its sort. Most cells hold their first value in
// most positions, so a count tries that one first. A record of up to 32
// bytes is sorted as a key of whole 64-bit words, read from its bytes the
// highest first, which compare as the bytes do: the crew sorts parts of
// the keys at once and then merges them in pairs.
#include "solver/tablerecords.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <numeric>

namespace tess {

void CellCounts::count(const std::vector<CellValue>& changes)
{
    ++boards;
    for (const CellValue& c : changes) {
        if (cells.size() <= c.cell) cells.resize(std::size_t{c.cell} + 1);
        auto& values = cells[c.cell];
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == c.value; });
        if (it == values.end())
            values.push_back({c.value, 1});
        else
            ++it->second;
    }
}

void palettesof(const std::vector<CellCounts>& counts, const std::vector<std::uint16_t>& base,
                std::vector<std::vector<std::uint16_t>>& palettes, std::vector<std::uint16_t>& usual)
{
    std::int64_t boards = 0;
    for (const CellCounts& c : counts) boards += c.boards;
    palettes.assign(base.size(), {});
    usual.assign(base.size(), 0);
    for (std::size_t k = 0; k < base.size(); ++k) {
        std::map<std::uint16_t, std::int64_t> values;
        std::int64_t changed = 0;
        for (const CellCounts& c : counts)
            if (k < c.cells.size())
                for (const auto& [v, n] : c.cells[k]) {
                    values[v] += n;
                    changed += n;
                }
        if (changed < boards) values[base[k]] += boards - changed;
        std::int64_t most = -1;
        for (const auto& [v, n] : values) {
            palettes[k].push_back(v);
            // The lowest of the commonest, so that no order of counting decides.
            if (n > most) {
                most = n;
                usual[k] = v;
            }
        }
    }
}

std::uint32_t cellsaway(const std::vector<std::uint16_t>& base, const std::vector<std::uint16_t>& usual,
                        std::uint32_t away, const std::vector<CellValue>& changes)
{
    // A changed cell counts by its own value instead of the base's.
    for (const CellValue& c : changes) {
        away -= base[c.cell] != usual[c.cell] ? 1 : 0;
        away += c.value != usual[c.cell] ? 1 : 0;
    }
    return away;
}

namespace {

// The parts [bounds[k], bounds[k + 1]) of n items, one for each member.
std::vector<std::size_t> partsof(std::size_t n, int members)
{
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(members), n / 4096));
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t k = 0; k <= parts; ++k) bounds[k] = n * k / parts;
    return bounds;
}

// Runs job(k) for k from 0 to count - 1 on the crew.
template <class Job>
void oncrew(Crew& crew, std::size_t count, Job job)
{
    std::atomic<std::size_t> next{0};
    crew.run([&](int) {
        for (std::size_t k; (k = next.fetch_add(1)) < count;) job(k);
    });
}

// Sorts the items in parts on the crew, then merges neighbouring runs,
// twice as long each round.
template <class Item, class Less>
void sortoncrew(std::vector<Item>& items, Crew& crew, Less less)
{
    std::vector<std::size_t> bounds = partsof(items.size(), crew.size());
    const std::size_t parts = bounds.size() - 1;
    oncrew(crew, parts, [&](std::size_t k) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[k]),
                  items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]), less);
    });
    if (parts == 1) return;
    std::vector<Item> merged(items.size());
    for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t pairs = (parts + 2 * width - 1) / (2 * width);
        oncrew(crew, pairs, [&](std::size_t k) {
            const std::size_t a = bounds[std::min(parts, 2 * width * k)];
            const std::size_t b = bounds[std::min(parts, 2 * width * k + width)];
            const std::size_t c = bounds[std::min(parts, 2 * width * (k + 1))];
            auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
            std::merge(at(a), at(b), at(b), at(c), merged.begin() + static_cast<std::ptrdiff_t>(a), less);
        });
        items.swap(merged);
    }
}

template <std::size_t Words>
void sortwords(std::vector<std::uint8_t>& records, std::uint32_t recordbytes, Crew& crew)
{
    using Key = std::array<std::uint64_t, Words>;
    const std::size_t n = records.size() / recordbytes;
    std::vector<Key> keys(n);
    constexpr std::size_t chunk = 4096;
    const std::size_t chunks = (n + chunk - 1) / chunk;
    oncrew(crew, chunks, [&](std::size_t c) {
        for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) {
            Key& key = keys[i];
            key.fill(0);
            const std::uint8_t* r = records.data() + i * recordbytes;
            for (std::size_t b = 0; b < recordbytes; ++b) key[b / 8] |= std::uint64_t{r[b]} << (56 - 8 * (b % 8));
        }
    });
    sortoncrew(keys, crew, std::less<Key>());
    oncrew(crew, chunks, [&](std::size_t c) {
        for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) {
            std::uint8_t* r = records.data() + i * recordbytes;
            for (std::size_t b = 0; b < recordbytes; ++b)
                r[b] = static_cast<std::uint8_t>(keys[i][b / 8] >> (56 - 8 * (b % 8)));
        }
    });
}

// Longer records: their numbers sorted by their bytes, then the records
// laid out in that order.
void sortlong(std::vector<std::uint8_t>& records, std::uint32_t recordbytes, Crew& crew)
{
    const std::size_t n = records.size() / recordbytes;
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const std::uint8_t* r = records.data();
    sortoncrew(order, crew, [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(r + std::size_t{a} * recordbytes, r + std::size_t{b} * recordbytes, recordbytes) < 0;
    });
    std::vector<std::uint8_t> sorted(records.size());
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(sorted.data() + i * recordbytes, r + std::size_t{order[i]} * recordbytes, recordbytes);
    records.swap(sorted);
}

}  // namespace

void sortrecords(std::vector<std::uint8_t>& records, std::uint32_t recordbytes, Crew& crew)
{
    switch ((recordbytes + 7) / 8) {
        case 1: sortwords<1>(records, recordbytes, crew); break;
        case 2: sortwords<2>(records, recordbytes, crew); break;
        case 3: sortwords<3>(records, recordbytes, crew); break;
        case 4: sortwords<4>(records, recordbytes, crew); break;
        default: sortlong(records, recordbytes, crew); break;
    }
}

}  // namespace tess
