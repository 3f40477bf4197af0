// The project's Intel HEX against an independent implementation, in both directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "data/binary_file.h"
#include "data/data_file.h"
#include "data/intel_hex.h"
#include "temp_folder.h"

namespace pellam {
namespace {

int RunSrecCat(const std::string& arguments) {
    return std::system((std::string(PELLAM_SREC_CAT) + " " + arguments).c_str());
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(SrecCatPeer, ReadsTheFilesWeWrite) {
    TempFolder folder;
    for (const int size : {128, 1000, 65536, 131072}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> image = RandomBytes(size, static_cast<unsigned>(size));
        ASSERT_TRUE(WriteIntelHex(folder.Path("ours.hex"), image.data(), size));
        ASSERT_EQ(RunSrecCat(Quoted(folder.Path("ours.hex")) + " -Intel -o " +
                             Quoted(folder.Path("peer.bin")) + " -Binary"),
                  0);
        const std::string peer = folder.ReadFile("peer.bin");
        EXPECT_EQ(peer, std::string(image.begin(), image.end()));
    }
}

TEST(SrecCatPeer, FilesItWritesLoadToTheSameBytes) {
    struct Case {
        const char* what;
        int size;
        const char* options;
    };
    const Case cases[] = {
        {"linear address records, 32-byte records", 131072, ""},
        {"segment address records", 131072, "-address-length=3"},
        {"no address records, 16-byte records", 65536, "-address-length=2 -Output_Block_Size 16"},
        {"64-byte records", 131072, "-Output_Block_Size 64"},
        {"255-byte records", 131072, "-Output_Block_Size 255"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> image = RandomBytes(c.size, 7);
        ASSERT_TRUE(WriteBinaryFile(folder.Path("image.bin"), image.data(), c.size));
        ASSERT_EQ(RunSrecCat(Quoted(folder.Path("image.bin")) + " -Binary -o " +
                             Quoted(folder.Path("peer.hex")) + " -Intel " + c.options),
                  0);
        std::vector<std::uint8_t> loaded(c.size, 0x00);
        EXPECT_EQ(LoadDataFile(folder.Path("peer.hex"), loaded.data(), c.size), LoadResult::Loaded);
        EXPECT_EQ(loaded, image);
    }
}

}  // namespace
}  // namespace pellam
