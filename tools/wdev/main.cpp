// wdev: exposes the text engine on the command line for tests, benchmarks
// and acceptance checks. Exit codes: 0 success, 1 failure of the operation
// (including output that could not be written), 2 wrong command line, 3 a
// conversion that had to replace characters.
#include "wdev_command.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "textengine/bytestream.h"
#endif

namespace wdev {

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "wdev: %s\n", message.c_str());
    return 2;
}

}  // namespace wdev

namespace {

void print_help() {
    std::printf("usage: wdev <command> [arguments]\n\ncommands:\n");
    auto list = wdev::commands();
    std::sort(list.begin(), list.end(),
              [](const wdev::Command& a, const wdev::Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : list) std::printf("  %s %s\n", c.name, c.usage);
    std::printf("  --help\n");
}

}  // namespace

// Output that never arrived (a full disk, a closed pipe) is a failure.
int Finish(int result) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "wdev: cannot write the output\n");
        return 1;
    }
    return result;
}

#ifdef _WIN32
// The arguments as typed, from the wide command line: the narrow argv holds
// them in the system's code page, which loses what it cannot hold. Each
// becomes UTF-8, as the commands take them natively.
wdev::Args WideArguments() {
    wdev::Args args;
    int n = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
        ::LocalFree(wide);
    }
    return args;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    const wdev::Args all = WideArguments();
    (void)argv;
#else
    const wdev::Args all(argv, argv + argc);
#endif
    if (argc < 2 || all.size() < 2) {
        print_help();
        return 2;
    }
    const std::string& name = all[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_help();
        return Finish(0);
    }
    for (const auto& c : wdev::commands()) {
        if (name == c.name) return Finish(c.run(wdev::Args(all.begin() + 2, all.end())));
    }
    return wdev::usage_error("unknown command '" + name + "' (see wdev --help)");
}
