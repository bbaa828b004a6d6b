/*
 * Gives a test its own directory on disk. The constructor makes it under TMPDIR or /tmp, the file
 * helpers prefix their relative paths with path_, and the destructor deletes the whole tree.
 * buildDir and sourceDir stand apart from that: each reads an environment variable and falls back
 * to a compiled-in path when it is unset or empty.
 */
#include "temp_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro_test {
namespace {

// Callback for nftw, where a nonzero result stops the walk. The destructor walks with FTW_DEPTH,
// so a directory is already emptied when remove() reaches it, and with FTW_PHYS, so symbolic links
// are not followed.
int removeEntry(const char* p, const struct stat*, int, struct FTW*) {
    return ::remove(p);
}

}  // namespace

TempRoot::TempRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavro-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer.
    char* made = ::mkdtemp(tmpl.data());
    if (made == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = tmpl;
}

TempRoot::~TempRoot() {
    if (!path_.empty() && std::getenv("TAVRO_KEEP_ROOT") == nullptr) {
        ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

std::string TempRoot::file(const std::string& relative) const {
    return path_ + "/" + relative;
}

void TempRoot::makeDirs(const std::string& relative) const {
    std::string p = path_;
    std::stringstream ss(relative);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Leading or doubled slashes give empty parts: "a//b" makes a, then a/b.
        if (part.empty()) continue;
        p += "/" + part;
        ::mkdir(p.c_str(), 0755);
    }
}

void TempRoot::writeFile(const std::string& relative, const std::string& content) const {
    auto slash = relative.rfind('/');
    if (slash != std::string::npos) makeDirs(relative.substr(0, slash));
    std::ofstream out(file(relative), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempRoot::readFile(const std::string& relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempRoot::exists(const std::string& relative) const {
    struct stat st;
    return ::stat(file(relative).c_str(), &st) == 0;
}

std::string buildDir() {
    const char* d = std::getenv("TAVRO_BUILD_DIR");
    return d && *d ? d : TAVRO_DEFAULT_BUILD_DIR;
}

std::string sourceDir() {
    const char* d = std::getenv("TAVRO_SOURCE_DIR");
    return d && *d ? d : TAVRO_DEFAULT_SOURCE_DIR;
}

}  // namespace tavro_test
