// How the programs name a level: NAME, NAME.TXT or NAME.txt (the extension
// in any case), with or without a directory, the answer file NAME.AWR beside
// the level. A name without a directory that is not in the current
// directory is looked for in the user's levels, then in the installed ones.
// A run that must write beside a level it may not write works on a copy in
// the user's levels.
#ifndef TESS_FILES_LEVELNAME_HPP
#define TESS_FILES_LEVELNAME_HPP

#include <string>
#include <string_view>
#include <vector>

namespace tess {

struct LevelPath {
    std::string level;       // the level file (the one tried first when it is found nowhere)
    std::string answerstem;  // the level's path without its extension: the answer file is answerstem + ".AWR"
    bool found = false;      // the level names something on the disk (not necessarily a readable file)
};

// The level that a name stands for. A name that ends in ".txt" in any case
// is that file itself, or when there is none, the name without the
// extension as below. Any other name stands for NAME.TXT, else NAME.txt,
// else the first, in byte order, of the other spellings of the extension
// that the directory holds. A name without a "/" found in none of the
// current directory, the user's levels and the installed levels is the
// current directory's NAME.TXT, not found.
LevelPath findlevel(std::string_view name);

// The same rule in one directory only, without looking elsewhere.
LevelPath levelin(std::string_view name);

// $XDG_DATA_HOME/tessik/levels, or ~/.local/share/tessik/levels when
// XDG_DATA_HOME is unset, empty or not absolute; empty when neither that
// nor $HOME is known.
std::string userlevels();

// share/tessik/levels of the prefix that the running program lies in (the
// parent of its own directory) when that directory exists, else of the
// prefix the programs were configured for.
std::string installedlevels();

// The directories that a name without a "/" is looked for in, in order:
// "." first.
std::vector<std::string> leveldirectories();

struct ListedLevel {
    std::string name;       // what the programs take: the file name without its extension
    std::string directory;  // where it lies, "." for the current directory
};

// Every level that a name without a directory finds: the regular files
// ending in ".txt" in any case of each of leveldirectories(), by name within
// a directory; a name found in an earlier directory is left out of the
// later ones.
std::vector<ListedLevel> listlevels();

// The lines that --levels prints: the name, then its directory.
std::string levellisting(const std::vector<ListedLevel>& levels);

// Whether a run that writes the answer file may work on the level where it
// lies: it is not one of the installed levels, the level itself can be
// written, and so can its directory, or at least the answer file that is
// there already (a save then writes it in place behind a rescue file).
bool writablelevel(const LevelPath& p);

struct LevelCopy {
    LevelPath path;           // the copy, in the user's levels
    bool made = false;        // this call made it; false when it was there already
    bool unreadable = false;  // the level itself could not be read
    std::string error;        // why no copy could be had, "PATH: REASON"; empty on success
};

// The copy of the level in userlevels(): a copy is the level's only while
// it holds exactly the level's bytes. It is looked for under the level's
// own file name, then NAME-2.TXT, NAME-3.TXT ... (the extension as the level
// spells it); the first name that holds the level's bytes is the copy there
// already, the first that holds nothing (no level, and no answer file but
// one with the bytes of the level's own) is where a new one is made. Names
// that hold another level are left as they are. A new copy is made whole or
// not at all: the answer file beside the level first, when there is one,
// then the level (the directories made with mode 0700 as needed, the files
// with mode 0666 less the umask); what the call made is taken away again
// when a later step fails. An answer file beside the level that is there
// but cannot be read fails a new copy.
LevelCopy copylevel(const LevelPath& p);

}  // namespace tess

#endif
