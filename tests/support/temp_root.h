#pragma once
// A fresh temporary data root for one test; removed again when the test ends.
#include <string>

namespace tavro_test {

class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;
    // Creates every missing directory of relative (a directory path).
    void makeDirs(const std::string& relative) const;
    void writeFile(const std::string& relative, const std::string& content) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string path_;
};

// Folders of the build and source trees (from the test's environment, set by CTest).
std::string buildDir();
std::string sourceDir();

}  // namespace tavro_test
