// A throwaway content folder for tests: files written under a fresh temporary folder that is
// removed with the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fizz::testing {

class ContentFolder {
public:
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fizz-content-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (char* made = mkdtemp(buf.data())) root_ = made;
    }
    ~ContentFolder() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    const std::string& root() const { return root_; }
    // Writes text to a path relative to the folder, making the folders on the way.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::string root_;
};

}  // namespace fizz::testing
