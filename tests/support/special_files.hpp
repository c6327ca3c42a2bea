#pragma once
// Files a reader must refuse without hanging or running out of memory: a FIFO, a link to
// /dev/zero and a huge sparse file, each put where a real file belongs.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace support {

enum class SpecialFile { Fifo, LinkToDevZero, HugeSparse };

struct SpecialFileCase {
    const char* name;  // for the test's name
    SpecialFile kind;
};

inline constexpr SpecialFileCase SPECIAL_FILES[] = {
    {"Fifo", SpecialFile::Fifo}, {"LinkToDevZero", SpecialFile::LinkToDevZero}, {"HugeSparse", SpecialFile::HugeSparse}};

// Far above every read limit; sparse, so it takes no disk space.
inline constexpr std::uint64_t HUGE_FILE_SIZE = std::uint64_t{64} << 30;

// Puts a file of that kind at path (missing folders made; throws when it cannot).
inline void make_special_file(const std::filesystem::path& path, SpecialFile kind) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case SpecialFile::Fifo:
            if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("could not make the FIFO " + path.string());
            return;
        case SpecialFile::LinkToDevZero:
            std::filesystem::create_symlink("/dev/zero", path);
            return;
        case SpecialFile::HugeSparse:
            std::ofstream{path};
            std::filesystem::resize_file(path, HUGE_FILE_SIZE);
            return;
    }
}

// Where an export file of the data directory may lead: a file of its own, a link to another file
// of the tree, a link to a file outside it, or a folder on its way that is a link out of it.
enum class ExportLink { Plain, LinkInside, LinkOutside, FolderOutside };

struct ExportLinkCase {
    const char* name;
    ExportLink kind;
    bool read;  // whether a reader of the export tree takes the file
};

inline constexpr ExportLinkCase EXPORT_LINKS[] = {{"Plain", ExportLink::Plain, true},
                                                  {"LinkInside", ExportLink::LinkInside, true},
                                                  {"LinkOutside", ExportLink::LinkOutside, false},
                                                  {"FolderOutside", ExportLink::FolderOutside, false}};

// Puts the file data_dir / relative with these bytes in that way; what lies outside goes into
// outside (a folder beside the data directory, made when missing, on the same file system).
inline void put_export_file(const std::filesystem::path& data_dir, const std::filesystem::path& relative,
                            const std::string& bytes, ExportLink kind, const std::filesystem::path& outside) {
    const auto write = [&](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    const auto target = data_dir / relative;
    std::filesystem::create_directories(target.parent_path());
    switch (kind) {
        case ExportLink::Plain: return write(target);
        case ExportLink::LinkInside:
            write(data_dir / ".real" / relative);
            std::filesystem::remove(target);
            return std::filesystem::create_symlink(data_dir / ".real" / relative, target);
        case ExportLink::LinkOutside:
            write(outside / relative);
            std::filesystem::remove(target);
            return std::filesystem::create_symlink(outside / relative, target);
        case ExportLink::FolderOutside: {
            // The whole top folder moves out, with what it held, and a link to it takes its place.
            const auto folder = *relative.begin();
            std::filesystem::create_directories(outside);
            std::filesystem::rename(data_dir / folder, outside / folder);
            write(outside / relative);
            return std::filesystem::create_directory_symlink(outside / folder, data_dir / folder);
        }
    }
}

}  // namespace support
