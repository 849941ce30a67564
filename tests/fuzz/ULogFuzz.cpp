// Arbitrary received chunks through the day log with a pane. The oracle splits the chunk again
// by the rules, written independently of the log, and fails on any difference in the file or
// the pane: a line lost, a byte lost, changed or out of order, a line without its stamp or its
// CR LF.

#include "ULog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TFixedTime : public ITimeSource {
public:
    TLocalTime Now() override { return {2024, 6, 15, 23, 59}; }
    std::optional<std::string> TimeSeparator() override { return ":"; }
};

class TPane : public IOutputPane {
public:
    std::vector<std::string> Lines;
    void AppendLine(std::string_view stamp, std::string_view text) override {
        Lines.push_back(std::string(stamp) + std::string(text));
    }
};

const std::string& Prefix() {
    static const std::string prefix = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelt-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/quelt";
    }();
    return prefix;
}

// The rules, stated plainly: NUL bytes go; CR LF is one break, CR or LF alone one break each;
// text after the last break is a line of its own.
std::vector<std::string> ExpectedLines(std::string_view chunk) {
    std::string text;
    for (char c : chunk)
        if (c != '\0')
            text += c;
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
            pending = false;
        } else {
            line += text[i];
            pending = true;
        }
    }
    if (pending)
        lines.push_back(line);
    return lines;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "oracle: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFixedTime time;
    static TLog log(Prefix(), time);
    const std::string file = log.FileName(time.Now());
    std::filesystem::remove(file);

    const std::string_view chunk(reinterpret_cast<const char*>(data), size);
    TPane pane;
    log.Write(chunk, &pane);

    std::ifstream in(file, std::ios::binary);
    Check(in.good(), "the day file was not created");
    std::ostringstream read;
    read << in.rdbuf();
    const std::string written = read.str();

    const std::vector<std::string> expected = ExpectedLines(chunk);
    std::vector<std::string> fileLines;
    std::size_t at = 0;
    while (at < written.size()) {
        const std::size_t end = written.find("\r\n", at);
        Check(end != std::string::npos, "a file line does not end in CR LF");
        fileLines.push_back(written.substr(at, end - at));
        at = end + 2;
    }
    Check(fileLines.size() == expected.size(), "the file's line count breaks the rules");
    Check(pane.Lines.size() == expected.size(), "the pane's line count breaks the rules");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Check(fileLines[i].rfind("23:59 ", 0) == 0, "a file line has no stamp");
        Check(pane.Lines[i].rfind("23:59 ", 0) == 0, "a pane line has no stamp");
        Check(fileLines[i].substr(6) == expected[i], "a file line's bytes differ");
        Check(pane.Lines[i].substr(6) == expected[i], "a pane line's bytes differ");
    }
    return 0;
}
