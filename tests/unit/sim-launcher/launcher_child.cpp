// Stand-in for touchui under the launcher: records its arguments in
// DIR/args.log and then does what line k of DIR/script says for its k-th
// start: "exit N", "crash" or "sleep".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string root;
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[i + 1];
        }
        if (i > 1) {
            args += ' ';
        }
        args += argv[i];
    }
    if (root.empty()) {
        return 99;
    }
    int starts = 0;
    if (FILE* f = std::fopen((root + "/args.log").c_str(), "r")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            starts += c == '\n';
        }
        std::fclose(f);
    }
    std::string action = "exit 0";
    if (FILE* f = std::fopen((root + "/script").c_str(), "r")) {
        char line[64];
        for (int k = 0; k <= starts && std::fgets(line, sizeof line, f); ++k) {
            action = line;
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen((root + "/args.log").c_str(), "a")) {
        std::fprintf(f, "%s\n", args.c_str());
        std::fclose(f);
    }
    if (action.rfind("crash", 0) == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (action.rfind("sleep", 0) == 0) {
        for (;;) {
            pause();
        }
    }
    return std::atoi(action.c_str() + 5);
}
