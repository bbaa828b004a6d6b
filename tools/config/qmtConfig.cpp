// qmt-config DATA_DIR OUT_DIR
//
// Compiles the sample machine's sources into the five factory files per
// model (OUT_DIR/MODEL.mdd ...), the same files laid out as a medium's
// "standard/Recipe" folder, and "provisioning". Every rule of data/README.md
// is checked; the first broken one ends the run with a message naming the
// file, model, variant, recipe, field, value and limit.
#include <cstdio>
#include <string>

#include "dataSource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qmt-config DATA_DIR OUT_DIR\n");
        return 2;
    }
    std::string data = argv[1], out = argv[2];
    try {
        datatools::DataSet set = datatools::loadDataSet(data);
        datatools::makeDirectories(out + "/standard/Recipe");
        for (const auto& m : set.models) {
            const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
                {"mdd", &m.mdd}, {"mvd", &m.mvd}, {"mda", &m.mda}, {"mdm", &m.mdm}, {"rcd", &m.rcd}};
            for (const auto& [ext, bytes] : files) {
                std::string name = m.name + "." + ext;
                datatools::writeBinaryFile(out + "/" + name, *bytes);
                datatools::writeBinaryFile(out + "/standard/Recipe/" + name, *bytes);
            }
            std::printf("qmt-config: %s: %zu variants\n", m.name.c_str(), m.variantNames.size());
        }
        datatools::writeBinaryFile(out + "/provisioning", datatools::compileProvisioning(data + "/provisioning.json"));
    } catch (const datatools::SourceError& e) {
        std::fprintf(stderr, "qmt-config: %s\n", e.what());
        return 1;
    }
    return 0;
}
