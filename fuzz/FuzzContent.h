// A content folder for one fuzz run: game.json and one scene file written from the input, every
// other folder (assets, templates, scenes) the game's own, so references resolve as in play.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fizz::fuzz {

class FuzzContent {
public:
    FuzzContent() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "fizz-fuzz-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) std::abort();
        root_ = buf.data();
        for (const char* folder : {"assets", "templates", "scenes", "models", "sprites"})
            fs::create_directory_symlink(fs::path(FIZZ_CONTENT_DIR) / folder, fs::path(root_) / folder);
        fs::copy_file(fs::path(FIZZ_CONTENT_DIR) / "remote_config.json", fs::path(root_) / "remote_config.json");
        // The scene under test sits beside the game's scenes: its name is in the fuzzed list.
        WriteGameJson(R"({"scenes": ["fuzz.json"]})");
    }
    ~FuzzContent() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FuzzContent(const FuzzContent&) = delete;
    FuzzContent& operator=(const FuzzContent&) = delete;

    const std::string& root() const { return root_; }
    void WriteGameJson(const std::string& text) const { Write("game.json", text); }
    void WriteScene(const uint8_t* data, size_t size) const {
        Write("fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
    }

private:
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }
    std::string root_;
};

}  // namespace fizz::fuzz
