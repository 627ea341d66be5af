// The files of a search that goes on past its memory. The user names a
// directory; each run makes a directory of its own in it (tessolve-XXXXXX,
// for the user alone) and its files there (each under a name no other file
// has, created exclusively, readable by the user alone), appends to them
// through a buffer, reads them back in long sequential passes and removes
// them: each once it is of no more use, every one, with the run's
// directory, when the directory is closed or the program ends, and from a
// signal handler too.
//
// A run that is killed outright removes nothing, so a run's directory
// carries a mark, a small file of fixed text, and the run holds an
// exclusive lock (flock) on it while it lives. Opening the user's directory
// removes what dead runs of the user's left there: from each directory
// with the mark whose lock can be taken, the files named as run files are
// named and nothing else, then the mark and, once empty, the directory.
// What merely bears such a name, and a run still alive, are left alone.
//
// A failed write (a full disk, a short write, a file that may not grow) or
// read is kept as the directory's first failure: the call says false, and
// so does every later write, so that the search ends with that one message.
#ifndef TESS_FILES_RUNFILE_HPP
#define TESS_FILES_RUNFILE_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class RunFile;

// The mark of a run's directory: its name there and its whole text.
inline constexpr char runmarkname[] = "tessolve.lock";
inline constexpr std::string_view runmarktext =
    "tessolve --disk: the files of one search, removed by the next run here once no run holds this file's lock\n";

class RunDirectory {
public:
    // Removes what dead runs left in the directory at path and makes this
    // run's directory there; null, with the reason in `error`, where it is
    // no directory this process may make files in.
    static std::unique_ptr<RunDirectory> open(const std::string& path, std::string& error);
    // Removes the run's directory; its files must be gone before it.
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    // A new empty file that appends through a buffer of `buffer` bytes;
    // null after a failure (see failure()).
    std::unique_ptr<RunFile> create(std::size_t buffer);

    // The run's own directory, in which its files are made.
    const std::string& path() const { return path_; }
    // The bytes the directory's files hold now, the unwritten buffers included.
    std::uint64_t bytes() const { return bytes_; }
    bool failed() const { return broken_.load(std::memory_order_relaxed); }
    // "DIR/NAME: cannot write: REASON", or "" while nothing failed.
    std::string failure() const;

private:
    friend class RunFile;
    RunDirectory() = default;
    // Makes the run's directory in the user's directory at `parent`, with
    // its mark locked; 0, or the errno of what failed.
    int makerun(const std::string& parent);
    void fail(const std::string& what, const std::string& name, int error);

    std::string path_;
    int parentfd_ = -1;  // the user's directory
    int fd_ = -1;        // the run's directory in it
    int lockfd_ = -1;    // its mark, locked
    int slot_ = -1;      // where removerunfiles finds it
    std::uint64_t counter_ = 0;
    std::uint64_t bytes_ = 0;
    mutable std::mutex mutex_;
    std::string failure_;
    std::atomic<bool> broken_{false};  // failure_ is set
};

// One file of a RunDirectory; removed when it is destroyed. Appending is
// for one thread; reads may run on several at once.
class RunFile {
public:
    ~RunFile();
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    bool append(const std::uint8_t* bytes, std::size_t n);
    // Writes the buffer out, so that readers see every byte appended.
    bool flush();
    // Bytes appended, whether written out yet or not.
    std::uint64_t size() const { return written_ + buffer_.size(); }
    // Reads n bytes at offset, all of them written out; false on a failure
    // or where the file is shorter.
    bool readat(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;
    // The bytes its buffer holds.
    std::size_t bufferbytes() const { return buffer_.capacity(); }
    const std::string& name() const { return name_; }

private:
    friend class RunDirectory;
    RunFile(RunDirectory& dir, int fd, std::string name, int slot, std::size_t buffer);
    bool writeout(const std::uint8_t* bytes, std::size_t n);

    RunDirectory& dir_;
    int fd_;
    std::string name_;
    int slot_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
};

// Reads a range of a RunFile from its start to its end, a buffer at a time.
class RunReader {
public:
    RunReader(const RunFile& file, std::uint64_t from, std::uint64_t to, std::size_t buffer);

    // Makes at least n bytes (no more than the buffer holds) lie at at(),
    // or all that are left of the range; false once a read failed.
    bool ensure(std::size_t n);
    const std::uint8_t* at() const { return buffer_.data() + start_; }
    std::size_t have() const { return end_ - start_; }
    void skip(std::size_t n) { start_ += n; }
    // True once every byte of the range was taken.
    bool done() const { return start_ == end_ && next_ == to_; }
    // The offset in the file of at().
    std::uint64_t offset() const { return next_ - (end_ - start_); }

private:
    const RunFile& file_;
    std::uint64_t next_;  // the first byte not in the buffer yet
    std::uint64_t to_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;
};

// Removes every run file that is not yet removed, and the runs'
// directories; safe in a signal handler. Also runs when the program exits.
void removerunfiles();

}  // namespace tess

#endif
