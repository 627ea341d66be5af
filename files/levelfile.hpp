// Reading a level file as the explorer always has: opened for reading and
// writing without creating it (so a file that may only be read is not found
// either), and at most 4000 bytes of it taken as the level text. A file that
// holds no CR at all has its LF line ends read as CR LF. The explorer keeps
// the file open, and locked, for its whole run; the solver and the viewer
// read their levels through the same routines.
#ifndef TESS_FILES_LEVELFILE_HPP
#define TESS_FILES_LEVELFILE_HPP

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/board.hpp"

namespace tess {

// What the programs stop with when the level file cannot be read.
constexpr const char* nolevelmessage = "Can't find file, din loof";

// What a program that finds the level locked by another stops with.
constexpr const char* levelbusymessage = "Level is open in another program.";

enum class LevelLock {
    locked,   // this program holds the exclusive lock until the file is closed
    busy,     // another program holds it
    nolocks,  // the file system keeps no locks: the file is used without one
};

// One open level file; closing it (at the latest when it goes) gives up its
// lock.
class LevelFile {
public:
    LevelFile() = default;
    ~LevelFile();
    LevelFile(const LevelFile&) = delete;
    LevelFile& operator=(const LevelFile&) = delete;

    // Opens path for reading and writing (or for reading only, for a
    // program that never writes beside the level), without creating it and
    // without blocking: a pipe under the level's name is not found rather
    // than waited for, and a directory is no level (EISDIR), also where it
    // opens for reading. False when it cannot be opened; error() says why.
    bool open(const std::string& path, bool readonly = false);
    // The errno of the failed open.
    int error() const { return openerror; }

    // The level text, line-end rule applied, into the start of out (at most
    // out.size() bytes); its length, or nothing on a read error.
    std::optional<std::size_t> readtext(std::span<unsigned char> out);

    // The level text into b.level (setleveltext); false on a read error.
    bool read(Board& b);

    // After a read: the first line of the text read that ends in LF alone
    // in a file that also holds CR (whose LF are not line ends), else 0.
    int mixedline() const { return mixed; }

    // The exclusive advisory lock, without waiting for it.
    LevelLock lock();

private:
    int fd = -1;
    int openerror = 0;
    int mixed = 0;
};

// The lock of one answer file, held by a program that may write it. Two
// names of a level (NAME.TXT and NAME.txt, or links) lead to one answer
// file, so the lock is taken on what they share: every level file beside it
// whose name leads to it (the answer file's name with ".AWR" replaced by
// ".TXT" in any case, and the level path given) and the answer file itself
// when it is there (so that a link shared by two answer names is covered
// too). Each file is locked once, however many names it has. No file is
// created for the lock; the locks end when the object goes, or with the
// program.
class AnswerLock {
public:
    AnswerLock() = default;
    ~AnswerLock();
    AnswerLock(const AnswerLock&) = delete;
    AnswerLock& operator=(const AnswerLock&) = delete;

    // Takes the exclusive advisory locks without waiting for any. busy when
    // another program holds one of them (and then none is kept); nolocks
    // when the file system keeps no locks for any of them, which are then
    // used without one; otherwise locked.
    LevelLock take(const std::string& levelpath, const std::string& answerpath);

private:
    void release();
    std::vector<int> fds;
};

// The level text of a whole level file's bytes, as LevelFile::readtext takes
// it from the file: at most out.size() (and levelsize) bytes, widened to CR
// LF line ends when the file holds no CR anywhere. Returns its length.
std::size_t leveltextof(std::span<const unsigned char> file, std::span<unsigned char> out);

// The level text of a whole level file's bytes into b.level (setleveltext),
// for a front end that is handed the file rather than its path.
void setlevelbytes(Board& b, std::span<const unsigned char> file);

// Opens, reads into b.level and closes; false when the file cannot be opened
// or read. Takes no lock.
bool readlevelfile(Board& b, const std::string& path);

// The same read with the file opened for reading only, for a program that
// never writes beside the level; errno says why when it fails. mixedline,
// when given, takes LevelFile::mixedline.
bool readleveltext(Board& b, const std::string& path, int* mixedline = nullptr);

// The line (from 1) of the first LF that no CR comes before, in the text of
// a file that holds a CR somewhere (anycr): there only CR ends a row, so a
// line that an editor shows apart is read as part of the next. 0 when every
// LF follows a CR, or the file holds no CR and all its LF end lines.
int mixedlineend(std::span<const unsigned char> text, bool anycr);

}  // namespace tess

#endif
