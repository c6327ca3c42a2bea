#pragma once
// An exporter folder holding our fake exporter (tests/fixtures/fake_exporter) and a fake
// installed game beside it, in a temporary folder. What the fake does is chosen by the
// FAKE_EXPORTER_* variables its scripts/setup.py describes; every run it makes is recorded.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_folder.hpp"

namespace support {

inline constexpr std::size_t FAKE_GAME_ASSEMBLY_SIZE = 123456;

class FakeExporter {
public:
    FakeExporter() {
        std::filesystem::create_directories(exporter() / "scripts");
        std::filesystem::copy_file(std::filesystem::path(QUILL_SOURCE_DIR) / "tests/fixtures/fake_exporter/scripts/setup.py",
                                   exporter() / "scripts/setup.py");
        write_text(game() / "Tarnwick.exe", "");
        write_text(game() / "GameAssembly.dll", std::string(FAKE_GAME_ASSEMBLY_SIZE, '\0'));
    }

    std::filesystem::path exporter() const { return folder_.path() / "exporter"; }
    std::filesystem::path game() const { return folder_.path() / "game folder"; }
    std::filesystem::path record() const { return folder_.path() / "runs.jsonl"; }
    const std::filesystem::path& root() const { return folder_.path(); }

    // The recorded runs, oldest first: argv0, args, cwd, env.
    std::vector<nlohmann::json> runs() const {
        std::vector<nlohmann::json> runs;
        std::ifstream in(record());
        for (std::string line; std::getline(in, line);) runs.push_back(nlohmann::json::parse(line));
        return runs;
    }

private:
    TempFolder folder_;
};

}  // namespace support
