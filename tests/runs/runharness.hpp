// Whole runs of the built tessex: a level and maybe an answer file in a
// fresh temporary directory, the level name and the keys piped in, the
// output bytes, the exit status and the answer file taken back out.
#ifndef TESS_TESTS_RUNS_RUNHARNESS_HPP
#define TESS_TESTS_RUNS_RUNHARNESS_HPP

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tess::testing {

// Keys as the pipe carries them: extended keys as 224 and their code.
inline std::string extended(int code) { return std::string{static_cast<char>(224), static_cast<char>(code)}; }
inline const std::string Enter = "\r";
inline const std::string Escape = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Up = extended(72);
inline const std::string Left = extended(75);
inline const std::string Right = extended(77);
inline const std::string Down = extended(80);
inline const std::string Home = extended(71);
inline std::string F(int n) { return extended(58 + n); }  // F1 to F10
inline const std::string ShiftF9 = extended(92);

// Terminal output as the display writes it.
inline std::string cup(int column, int row)
{
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
inline std::string sgr(int a)
{
    std::string s = "\x1b[0;";
    if (a & 0x80) s += "5;";
    s += "3" + std::to_string(a & 7) + ";";
    if (a & 8) s += "1;";
    s += "4" + std::to_string((a >> 4) & 7) + "m";
    return s;
}
inline const std::string bell = "\x07";

struct RunResult {
    int status = -1;
    std::string output;
};

class RunDir {
public:
    RunDir()
    {
        char pattern[] = "/tmp/tessrunXXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~RunDir() { std::filesystem::remove_all(path_); }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, std::string_view bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

    // Runs tessex here with the input piped to it.
    RunResult run(const std::string& input) const
    {
        std::string inpath = (path_ / ".input").string();
        std::string outpath = (path_ / ".output").string();
        write(".input", input);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(path_.c_str()) != 0) ::_exit(125);
            int in = ::open(inpath.c_str(), O_RDONLY);
            int out = ::open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::execl(TESSEX_PATH, "tessex", static_cast<char*>(nullptr));
            ::_exit(126);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        RunResult r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = read(".output");
        std::filesystem::remove(inpath);
        std::filesystem::remove(outpath);
        return r;
    }

private:
    std::filesystem::path path_;
};

// Rows joined by "|" as a level file with CR LF line ends.
inline std::string leveltext(std::string_view rows, std::string_view sliders = "")
{
    std::string text;
    for (char c : rows) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    text += "\r\n!\r\n";
    for (char c : sliders) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    if (!sliders.empty()) text += "\r\n!\r\n";
    return text;
}

}  // namespace tess::testing

#endif
