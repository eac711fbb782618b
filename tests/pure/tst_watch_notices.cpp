// What the folder watch on Windows makes of the system's reports
// (index/src/watch_notices.h): a recorded run of reports, as
// ReadDirectoryChangesW lays them out in its buffer, and the batches they
// give.
#include "check.h"

#include "watch_notices.h"

#include <cstdint>
#include <cstring>
#include <set>

using vorlane::Notice;
using vorlane::NoticeAction;

namespace {

// A report buffer as the system fills it: FILE_NOTIFY_INFORMATION records,
// the last with 0 as its next offset, each aligned to four bytes as Windows
// lays them out, or packed as Wine does.
std::vector<unsigned char> reportOf(const std::vector<Notice> &notices, bool aligned = true)
{
    const std::size_t alignment = aligned ? 4 : 1;
    std::vector<unsigned char> buffer;
    auto put = [&](std::size_t at, std::uint32_t word) { std::memcpy(buffer.data() + at, &word, 4); };
    std::size_t previous = 0;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const std::size_t at = buffer.size();
        const std::size_t nameBytes = notices[i].name.size() * 2;
        buffer.resize((at + 12 + nameBytes + alignment - 1) / alignment * alignment, 0xEE);
        put(at, 0);
        put(at + 4, static_cast<std::uint32_t>(notices[i].action));
        put(at + 8, static_cast<std::uint32_t>(nameBytes));
        std::memcpy(buffer.data() + at + 12, notices[i].name.data(), nameBytes);
        if (i > 0)
            put(previous, static_cast<std::uint32_t>(at - previous));
        previous = at;
    }
    return buffer;
}

std::u16string withLoneSurrogate(std::u16string name)
{
    name.insert(name.begin() + 1, char16_t(0xD800));
    return name;
}

} // namespace

int main()
{
    const std::string root = "C:\\Music";
    // What is a folder now, as the watcher would find on disk.
    const std::set<std::string> folders = {"C:\\Music\\New album", "C:\\Music\\Moved in", "C:\\Music\\New album\\Disc 2"};
    const vorlane::NoticeBatch::IsFolder isFolder = [&](const std::string &path) { return folders.count(path) > 0; };

    // A run of reports as recorded from the system: a song copied in (added,
    // then written twice), a text file beside it, a song renamed, a folder
    // made and a song put in it, a folder moved in and one moved out, a
    // cover deleted, hidden entries, and a name that is not UTF-16.
    const std::vector<Notice> first = {
        {NoticeAction::Added, u"song.mp3"},
        {NoticeAction::Modified, u"song.mp3"},
        {NoticeAction::Modified, u"song.mp3"},
        {NoticeAction::Added, u"notes.txt"},
        {NoticeAction::Modified, u"notes.txt"},
        {NoticeAction::RenamedOld, u"old name.flac"},
        {NoticeAction::RenamedNew, u"new name.flac"},
        {NoticeAction::Added, u"New album"},
        {NoticeAction::Added, u"New album\\Disc 2"},
        {NoticeAction::Added, u"New album\\Disc 2\\01 \u00c9t\u00e9.ogg"},
        {NoticeAction::Modified, u"New album"},
        {NoticeAction::RenamedNew, u"Moved in"},
        {NoticeAction::RenamedOld, u"Moved out"},
        {NoticeAction::Removed, u"cover.jpg"},
        {NoticeAction::Added, u".sync\\x.mp3"},
        {NoticeAction::Added, u"New album\\.partial.mp3"},
        {NoticeAction::Removed, u".hidden folder"},
        {NoticeAction::Added, withLoneSurrogate(u"bad.mp3")},
    };
    const std::vector<unsigned char> report = reportOf(first);
    const std::vector<Notice> read = vorlane::readNotices(report.data(), report.size());
    CHECK_EQ(read.size(), first.size());
    const std::vector<unsigned char> packed = reportOf(first, false);
    const std::vector<Notice> readPacked = vorlane::readNotices(packed.data(), packed.size());
    CHECK_EQ(readPacked.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        check::Case c("record " + std::to_string(i));
        for (const auto *records : {&read, &readPacked}) {
            if (i >= records->size())
                continue;
            CHECK_EQ((*records)[i].action, first[i].action);
            CHECK_EQ((*records)[i].name, first[i].name);
        }
    }

    vorlane::NoticeBatch batch;
    for (const Notice &notice : read)
        batch.add(root, notice, isFolder);
    CHECK_EQ(batch.take(), (std::vector<std::string>{
                               "C:\\Music\\Moved in",
                               "C:\\Music\\Moved out", // maybe a folder: the receiver looks
                               "C:\\Music\\New album",
                               "C:\\Music\\New album\\Disc 2",
                               "C:\\Music\\New album\\Disc 2\\01 \xC3\x89t\xC3\xA9.ogg",
                               "C:\\Music\\cover.jpg",
                               "C:\\Music\\new name.flac",
                               "C:\\Music\\old name.flac",
                               "C:\\Music\\song.mp3",
                           }));
    CHECK(batch.empty());

    // The system lost track (an empty report): the folder is walked whole,
    // once, with what else came in the same batch.
    batch.add(root, {NoticeAction::Removed, u"gone.mp3"}, isFolder);
    CHECK_EQ(vorlane::readNotices(nullptr, 0).size(), std::size_t{0});
    batch.addFolder(root);
    batch.addFolder(root);
    CHECK_EQ(batch.take(), (std::vector<std::string>{"C:\\Music", "C:\\Music\\gone.mp3"}));

    // A drive's root joins its names without a second separator.
    batch.add("D:\\", {NoticeAction::Added, u"a.mp3"}, isFolder);
    CHECK_EQ(batch.take(), (std::vector<std::string>{"D:\\a.mp3"}));

    // A buffer cut inside a record keeps the records before it; an unknown
    // action is passed over.
    {
        check::Case c("cut and unknown records");
        std::vector<Notice> notices = {{NoticeAction::Added, u"a.mp3"},
                                       {static_cast<NoticeAction>(9), u"b.mp3"},
                                       {NoticeAction::Added, u"c.mp3"}};
        std::vector<unsigned char> cut = reportOf(notices);
        const std::vector<Notice> whole = vorlane::readNotices(cut.data(), cut.size());
        CHECK_EQ(whole.size(), std::size_t{2});
        if (whole.size() == 2)
            CHECK_EQ(whole[1].name, std::u16string(u"c.mp3"));
        cut.resize(cut.size() - 4);
        const std::vector<Notice> part = vorlane::readNotices(cut.data(), cut.size());
        CHECK_EQ(part.size(), std::size_t{1});
    }
    return check::result();
}
