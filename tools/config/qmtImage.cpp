// qmt-image DATA_DIR OUT_DIR [--model MODEL --variant VARIANT] [--bundles DIR]
//
// Builds complete flash images from the manifest DATA_DIR/image.json through
// the product's own flash image and ROM file system calls:
//   OUT_DIR/QMT-factory.rom  every manifest file, no user files;
//   OUT_DIR/QMT.rom          the same plus "user.mdu", "user.mvu" and
//                            "user.rcu" of one model and variant, made by the
//                            product's config_createDefaultSettings.
// Manifest sources: "model:MODEL" (the factory file of the entry's extension,
// compiled from data/models/MODEL), "provisioning:FILE", "lines:FILE"
// (zero-terminated lines), "logSettings:FILE", "file:FILE" (taken as it is);
// FILE is relative to DATA_DIR.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "dataSource.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "src/translations.h"

namespace {

using nlohmann::json;
using datatools::SourceError;

// One manifest file held in memory: the name, bytes and attribute bits that main hands to
// rfs_storeFile, in manifest order.
struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    uint16_t attributes;
};

// Resolves every manifest entry to bytes before the flash image is touched, so a bad source stops
// the run early. model and variant are in-out: values from the command line stay, empty ones are
// filled from "userFiles". A missing key throws a json exception, which main catches as
// std::exception.
std::vector<Entry> readManifest(const std::string& dataDir, const std::string& bundleDir,
                                const datatools::DataSet& set, std::string* model, std::string* variant) {
    std::string file = dataDir + "/image.json";
    std::ifstream in(file);
    if (!in) throw SourceError(file + ": cannot be read");
    json m;
    try {
        m = json::parse(in);
    } catch (const json::parse_error& e) {
        throw SourceError(file + ": " + e.what());
    }
    std::vector<Entry> entries;
    for (const json& f : m.at("files")) {
        Entry e;
        e.name = f.at("name").get<std::string>();
        std::string source = f.at("source").get<std::string>();
        std::string attr = f.at("attributes").get<std::string>();
        // The text is read as hexadecimal with or without a 0x prefix, so "10" gives 16.
        e.attributes = static_cast<uint16_t>(std::stoul(attr, nullptr, 16));
        auto colon = source.find(':');
        // Only the first colon splits: "model:ABC" gives kind "model" and arg "ABC", and further
        // colons stay in arg. Without a colon the whole text becomes the kind and arg is empty.
        std::string kind = source.substr(0, colon), arg = colon == std::string::npos ? "" : source.substr(colon + 1);
        std::string where = file + ": file " + e.name;
        if (kind == "model") {
            auto dot = e.name.rfind('.');
            // The part after the last dot selects which of the model's compiled files is taken. A
            // name without a dot ends in the same error as an unknown model or extension.
            const std::vector<uint8_t>* bytes =
                dot == std::string::npos ? nullptr : datatools::modelFile(set, arg, e.name.substr(dot + 1));
            if (bytes == nullptr) throw SourceError(where + ": no compiled file for " + source);
            e.data = *bytes;
        } else if (kind == "provisioning") {
            e.data = datatools::compileProvisioning(dataDir + "/" + arg);
        } else if (kind == "lines") {
            e.data = datatools::compileLines(dataDir + "/" + arg);
        } else if (kind == "logSettings") {
            e.data = datatools::compileLogSettings(dataDir + "/" + arg);
        } else if (kind == "file") {
            e.data = datatools::readBinaryFile(dataDir + "/" + arg);
        } else if (kind == "bundle") {
            // Bundles are read from their own directory instead of DATA_DIR. The option is
            // demanded only once an entry of this kind turns up.
            if (bundleDir.empty()) throw SourceError(where + ": bundles need --bundles DIR");
            e.data = datatools::readBinaryFile(bundleDir + "/" + arg);
        } else if (kind == "tlf") {
            std::vector<uint8_t> d = datatools::readBinaryFile(dataDir + "/" + arg);
            // The conversion may add the last row's line end.
            uint32_t length = static_cast<uint32_t>(d.size());
            // The file is converted in place: length goes in as the file size, while the buffer is
            // two bytes larger. A 100-byte file gets 102 bytes of room.
            d.resize(d.size() + 2);
            uint32_t start = 0;
            if (!tlf_convertTranslationsFile(d.data(), &length, static_cast<uint32_t>(d.size()), &start)) {
                throw SourceError(where + ": not a translation file");
            }
            // The result may begin after the buffer's start. With start 3 and length 99, bytes 3
            // to 101 are kept.
            e.data.assign(d.begin() + start, d.begin() + start + length);
        } else {
            throw SourceError(where + ": source kind " + kind + " unknown");
        }
        entries.push_back(std::move(e));
    }
    const json& user = m.at("userFiles");
    // "userFiles" must be present even when the command line names both values. As main accepts
    // the two options only together, the pair comes from one source and is not mixed.
    if (model->empty()) *model = user.at("model").get<std::string>();
    if (variant->empty()) *variant = user.at("variant").get<std::string>();
    return entries;
}

// Polls without a time limit until the file system has finished the current store. The failure
// flag is read only after that, because a store can still fail after rfs_storeFile has accepted
// it.
bool waitIdle() {
    while (!rfs_readyForUse()) {
    }
    return !rfs_lastStoreFailed();
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // Inserting a stream buffer that yields no characters sets the fail bit of out, so an empty
    // source counts as a failed copy.
    out << in.rdbuf();
    return static_cast<bool>(in) && static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    auto usage = [] {
        std::fprintf(stderr, "usage: qmt-image DATA_DIR OUT_DIR [--model MODEL --variant VARIANT] [--bundles DIR]\n");
        return 2;
    };
    if (argc < 3) return usage();
    std::string dataDir = argv[1], outDir = argv[2], model, variant, bundleDir;
    // Options come as name and value pairs, hence the step of two; a name without a value ends in
    // the usage text. A repeated option takes its last value.
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        std::string option = argv[i];
        if (option == "--model") {
            model = argv[i + 1];
        } else if (option == "--variant") {
            variant = argv[i + 1];
        } else if (option == "--bundles") {
            bundleDir = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (model.empty() != variant.empty()) return usage();
    // Stays empty until the working image is in use, so the handler below removes that file only
    // from then on.
    std::string work;
    // The product's log lines go to a file beside the images.
    std::string logFile = outDir + "/qmt-image.log";
    try {
        datatools::makeDirectories(outDir);
        // The directory has to exist before the log can be opened in it. From here on stdout is
        // the log, so the tool's own messages go to stderr.
        if (std::freopen(logFile.c_str(), "w", stdout) == nullptr) throw SourceError(logFile + ": cannot be written");
        datatools::DataSet set = datatools::loadDataSet(dataDir);
        std::vector<Entry> entries = readManifest(dataDir, bundleDir, set, &model, &variant);
        datatools::makeDirectories(outDir);
        // The flash image layer works on a file of its own beside the images.
        std::string image = outDir + "/.qmt-image.rom";
        // A working image left by an earlier run would bring its old files along. A missing one is
        // no error, so the result is ignored.
        std::remove(image.c_str());
        if (!paths_setOverride(PATH_ROM_IMAGE, image.c_str())) throw SourceError(image + ": path too long");
        work = image;

        bool created = false;
        if (!ext_flash_init(&created)) throw SourceError(image + ": flash image not made");
        rfs_initFileSystem();
        for (const Entry& e : entries) {
            // Files are stored one at a time: each store must be finished and checked before the
            // next one starts.
            if (!rfs_storeFile(e.name.c_str(), e.data.data(), static_cast<uint32_t>(e.data.size()), e.attributes, true) ||
                !waitIdle()) {
                throw SourceError("image.json: file " + e.name + " not stored");
            }
        }
        // The copy has to be taken here, while the image holds just the manifest files; the next
        // step adds the user files to the same image.
        if (!copyFile(image, outDir + "/QMT-factory.rom")) throw SourceError(outDir + "/QMT-factory.rom: not written");

        if (!config_createDefaultSettings(model.c_str(), variant.c_str())) {
            throw SourceError("image.json: userFiles: model " + model + ", variant " + variant + ": not created");
        }
        // Load it as the product does at start-up.
        ext_flash_init(&created);
        rfs_initFileSystem();
        bool usedDefaults = false;
        // Falling back to defaults counts as a failure too, since it would hide user files that
        // cannot be used.
        if (!config_loadUserConfig(&usedDefaults) || usedDefaults) {
            throw SourceError("image.json: userFiles: model " + model + ", variant " + variant + ": do not load");
        }
        int files = rfs_countFiles();
        // The working file itself becomes QMT.rom, so nothing is left to clean up on success.
        if (std::rename(image.c_str(), (outDir + "/QMT.rom").c_str()) != 0) throw SourceError(outDir + "/QMT.rom: not written");
        std::fprintf(stderr, "qmt-image: %s/QMT.rom (%d files, user files of %s, %s) and %s/QMT-factory.rom (%zu files)\n",
                    outDir.c_str(), files, model.c_str(), variant.c_str(), outDir.c_str(), entries.size());
    } catch (const std::exception& e) {
        // A factory image that has already been copied stays in place; only the working file is
        // removed.
        if (!work.empty()) std::remove(work.c_str());
        std::fprintf(stderr, "qmt-image: %s\n", e.what());
        return 1;
    }
    return 0;
}
