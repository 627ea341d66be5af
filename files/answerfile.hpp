// Reading and writing the answer file NAME.AWR, the byte image of the used
// part of the position store. This is the only place where the graph meets
// the disk; the caller turns a refusal into bailout with the texts below.
#ifndef TESS_FILES_ANSWERFILE_HPP
#define TESS_FILES_ANSWERFILE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graph/posstore.hpp"
#include "rules/board.hpp"

namespace tess {

constexpr std::string_view damagedmessage = "Damaged answer file";
constexpr std::string_view cantsavemessage = "Can't save";
constexpr std::string_view unreadablemessage = "Can't read answer file";

// Reads and writes go in pieces of this many bytes, straight from and into
// the area.
constexpr std::size_t answerpiece = 64000;

enum class AnswerLoad {
    loaded,      // the file was read and passed every check
    fresh,       // no file could be opened for reading and writing: position 0 from the level
    damaged,     // the file may not be used; it is left as it was
    unreadable,  // the file is there but may not be read (errno says why): a fresh graph would hide it
};

// The file name: the typed level name followed by ".AWR".
std::string answername(std::string_view name);

// Runs once after the level text of b has been measured. Sets the store's
// geometry from b, then either reads NAME.AWR into the store (checked, index
// rebuilt) or builds a fresh store; parselevel runs in both cases, so the
// gate groups are in place. The checks are validanswers', startmatches' and
// followsrules': a file whose position 0 is not the level's start, built as
// freshstore builds it, belongs to another level or to an older text of this
// one; and where the file carries a checksum (checksum.hpp), it must be its
// bytes'. A damaged file leaves the store undefined; the caller bails out
// with damagedmessage. A file that may be read but not written is loaded all
// the same (the save will fail and keep the graph in a rescue file); one that
// may not even be read is `unreadable`, and errno says why.
AnswerLoad loadanswers(PosStore& s, Board& b, std::string_view name);

// For a program that only looks at the graph: reads NAME.AWR opened for
// reading only, for a level of b's measured size, with the same checks as
// loadanswers, the level's start among them. Builds no fresh store: `fresh`
// means that no file could be opened, and errno then says why. The board is
// not touched.
AnswerLoad readanswers(PosStore& s, const Board& b, std::string_view name);

// The same for the answer file at path; `unreadable` where it is there but
// cannot be opened, `fresh` where it is not there.
AnswerLoad readanswerfile(PosStore& s, const Board& b, const std::string& path);

// For a front end that is handed the answer file's bytes rather than its
// path: takes them as loadanswers takes the file, with the same checks, or
// builds the fresh store where there is no file (nullopt).
AnswerLoad takeanswers(PosStore& s, Board& b, std::optional<std::span<const std::uint8_t>> image);

// The answer image of the store: the bytes saveanswers writes; empty where a
// used slot lies outside the area, which saveanswers refuses too.
std::span<const std::uint8_t> answerimage(const PosStore& s);

// What a failed save leaves for the caller to say and to do.
struct SaveFailure {
    // The save itself went to the rescue file, as it does before it writes
    // in place; kept is then that file's path, or empty when it could not
    // be written (and nothing was written in place).
    bool rescued = false;
    std::string kept;
    std::string keptwhy;  // why no rescue file could be written, when kept is empty
    // One line on why the save failed: the file and the reason.
    std::string why;
};

// Writes the answer image to NAME.AWR without ever destroying the previous
// file before the new one is complete: through a temporary file beside the
// file it replaces, renamed over it. Where no temporary file can be made
// there, the image first goes whole to the rescue file and only then in
// place; the rescue file is removed again when the write in place succeeds.
// False means "Can't save"; a file that could not be opened for writing is
// left unchanged, and so is the previous file whenever a temporary file was
// used. A symbolic link is followed to an existing file only. Temporary
// files that earlier saves left when they were killed are removed first.
bool saveanswers(const PosStore& s, std::string_view name, SaveFailure& failure);
bool saveanswers(const PosStore& s, std::string_view name);

}  // namespace tess

#endif
