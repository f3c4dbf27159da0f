#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "processing/StateInputArchive.h"
#include "processing/hosting/PluginInfo.h"

namespace {

using processing::PluginInfo;

// An archive holding one record of class version `version` with the fields that version had.
std::string recordOfVersion(int version)
{
    std::ostringstream header;
    { boost::archive::text_oarchive archive(header); }
    std::string text = header.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    text += " 0 " + std::to_string(version) + " 7 /a/x.so 4 Name 1 1 99 1 42";
    if (version >= 1)
        text += " 17";
    if (version >= 2)
        text += " 6 Vendor";
    if (version >= 3)
        text += " 4 uidX";
    return text + "\n";
}

TEST(PluginInfo, readsEveryClassVersionAndOlderOnesTakeTheIdTextFromTheNumber)
{
    for (int version = 0; version <= 3; ++version) {
        PluginInfo info;
        info.vendor = "before";
        std::istringstream in(recordOfVersion(version));
        kel::processing::StateInputArchive archive(in);
        archive >> info;
        EXPECT_EQ(info.location, "/a/x.so") << version;
        EXPECT_EQ(info.name, "Name");
        EXPECT_EQ(info.plugin_type, 1);
        EXPECT_EQ(info.is_synth, 1);
        EXPECT_EQ(info.timestamp, 99);
        EXPECT_EQ(info.access, 1);
        EXPECT_EQ(info.uid, 42);
        EXPECT_EQ(info.id, version >= 1 ? 17 : -1);
        EXPECT_EQ(info.vendor, version >= 2 ? "Vendor" : "before");
        EXPECT_EQ(info.uidX, version >= 3 ? "uidX" : "42");
    }
}

TEST(PluginInfo, aWrittenRecordReadsBackEqual)
{
    PluginInfo info;
    info.location = "/p/with space.so@12";
    info.name = "A \"name\"";
    info.vendor = "";
    info.uidX = "1234";
    info.plugin_type = 2;
    info.timestamp = 1LL << 40;
    info.id = 5;
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << info;
    }
    PluginInfo back;
    std::istringstream in(out.str());
    kel::processing::StateInputArchive archive(in);
    archive >> back;
    EXPECT_EQ(back, info);
    EXPECT_EQ(PluginInfo().id, -1);
}

}  // namespace
