#include "tags.h"

#include "av_module.h"
#include "file_bytes.h"
#include "regular_file.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <taglib/tiostream.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <string_view>

namespace vorlane {
namespace {

using Clock = std::chrono::steady_clock;

// A regular file (file_bytes.h) as TagLib reads it, read-only, within the
// limits (bytes, reads, a deadline). Past one, every read comes back empty
// (as at the end of the file) and the read counts as failed: a parser that
// scans for frames (TagLib's MPEG parser walks a whole file of zeros a
// kilobyte at a time) gives up instead of holding its thread for minutes.
class BoundedStream : public TagLib::IOStream {
public:
    BoundedStream(const std::string &path, FileBytes file, ReadLimits limits)
        : path_(path), file_(std::move(file)), bytesLeft_(limits.bytes), readsLeft_(limits.reads),
          deadline_(Clock::now() + limits.time) {}

    bool exceeded() const { return exceeded_; }

    TagLib::FileName name() const override { return path_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        const long size = this->length();
        if (position_ >= size || length == 0)
            return {};
        length = std::min<unsigned long>(length, static_cast<unsigned long>(size - position_));
        if (exceeded_ || static_cast<std::int64_t>(length) > bytesLeft_ || --readsLeft_ < 0 ||
            Clock::now() > deadline_) {
            exceeded_ = true;
            return {};
        }
        TagLib::ByteVector out(static_cast<unsigned int>(length), '\0');
        const unsigned long got = static_cast<unsigned long>(std::max<std::int64_t>(0, file_.readAt(position_, out.data(), length)));
        out.resize(static_cast<unsigned int>(got));
        position_ += static_cast<long>(got);
        bytesLeft_ -= static_cast<std::int64_t>(got);
        return out;
    }
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position p) override {
        const long from = p == Beginning ? 0 : p == Current ? position_ : length();
        position_ = std::max(0L, from + offset);
    }
    long tell() const override { return position_; }
    long length() override { return static_cast<long>(file_.size()); }
    void truncate(long) override {}

private:
    std::string path_;
    FileBytes file_;
    std::int64_t bytesLeft_;
    int readsLeft_;
    Clock::time_point deadline_;
    long position_ = 0;
    bool exceeded_ = false;
};

// Reads `n` bytes at `at` of an open file; fewer at its end, none on an error.
std::size_t readAt(FileBytes &file, std::uint8_t *to, std::size_t n, std::int64_t at) {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, file.readAt(at, to, n)));
}

// Length in bytes of the MPEG audio or ADTS frame whose header starts at `h`
// (4 bytes; 7 for ADTS); 0 when it is not a valid frame header.
std::size_t mpegFrameLength(const std::uint8_t *h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 0: reserved (ADTS), 1: III, 2: II, 3: I
    if (layer == 0) {                    // ADTS: 12-bit sync, layer 0
        if ((h[1] & 0xF0) != 0xF0 || ((h[2] >> 2) & 0xF) > 12)
            return 0;
        const std::size_t length = ((h[3] & 3u) << 11) | (std::size_t{h[4]} << 3) | (h[5] >> 5);
        return length >= 7 ? length : 0;
    }
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int kbps[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer I
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // layer II
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},    // layer III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2/2.5, layer I
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // layer II
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};       // layer III
    static const int rates[3] = {44100, 48000, 32000};
    const int v1 = version == 3 ? 0 : 1;
    const int rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kbps[v1][3 - layer][bitrateIndex] * 1000;
    if (layer == 3) // layer I
        return static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
    const int perSample = (layer == 1 && v1 == 1) ? 72 : 144;
    return static_cast<std::size_t>(perSample * bitrate / rate + padding);
}

// Whether the last kSearch bytes of an MPEG file (after `audioStart`) hold a
// frame header or a tag (ID3v1, APE, an ID3v2 footer).
bool mpegEndsWithAudio(FileBytes &file, std::int64_t audioStart) {
    constexpr std::int64_t kSearch = 256 * 1024;
    const std::int64_t size = file.size();
    const std::int64_t from = std::max(audioStart, size - kSearch);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from) + 8, 0);
    const std::size_t got = readAt(file, tail.data(), tail.size() - 8, from);
    if (got >= 128 && tail[got - 128] == 'T' && tail[got - 127] == 'A' && tail[got - 126] == 'G')
        return true;
    const std::string_view text(reinterpret_cast<const char *>(tail.data()), got);
    if (text.find("APETAGEX") != std::string_view::npos || text.find("3DI") != std::string_view::npos)
        return true;
    for (std::size_t i = got; i-- > 0;) // from the end: the last frame is near it
        if (tail[i] == 0xFF && mpegFrameLength(&tail[i]) != 0)
            return true;
    return false;
}

// Whether an MPEG audio file has its audio where a player looks for it: two
// frames back to back within kMpegSearch bytes after its ID3v2 tags, and a
// frame or a tag within kMpegSearch bytes of its end. A file of zeros, or
// one whose end is (a download not yet written), or of noise, fails, where
// TagLib would scan the whole of it for frames, forwards or backwards.
bool mpegAudioWhereExpected(FileBytes &file) {
    constexpr std::size_t kMpegSearch = 256 * 1024;
    std::int64_t at = 0;
    std::uint8_t tag[10];
    while (readAt(file, tag, 10, at) == 10 && tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3') {
        const std::int64_t body = (std::int64_t{tag[6] & 0x7F} << 21) | (std::int64_t{tag[7] & 0x7F} << 14) |
                                  (std::int64_t{tag[8] & 0x7F} << 7) | (tag[9] & 0x7F);
        at += 10 + body + ((tag[5] & 0x10) ? 10 : 0); // header, tag, footer
    }
    // Looked at where the file's bytes are kept (a short file whole), else read.
    std::size_t got = at < file.size() ? static_cast<std::size_t>(std::min<std::int64_t>(kMpegSearch + 8, file.size() - at)) : 0;
    const std::uint8_t *window = got > 0 ? file.view(at, got) : nullptr;
    std::vector<std::uint8_t> read;
    if (!window) {
        read.resize(kMpegSearch + 8);
        got = readAt(file, read.data(), read.size(), at);
        window = read.data();
    }
    for (std::size_t i = 0; i + 8 <= got; ++i) {
        const std::size_t length = mpegFrameLength(&window[i]);
        if (length == 0)
            continue;
        std::uint8_t next[8] = {};
        const std::size_t n = readAt(file, next, sizeof next, at + static_cast<std::int64_t>(i + length));
        if (n >= 6 && mpegFrameLength(next) != 0 && (next[1] & 0xFE) == (window[i + 1] & 0xFE))
            return mpegEndsWithAudio(file, at + static_cast<std::int64_t>(i));
    }
    return false;
}

// The names TagLib reads with its MPEG parser.
bool isMpegName(const std::string &path) {
    const std::string ext = extensionOf(path);
    return ext == "mp3" || ext == "mp2" || ext == "aac";
}

// The file opened for TagLib within the limits; null when it is not a
// regular file, or an MPEG file without audio frames near its start.
std::unique_ptr<BoundedStream> openForTags(FileBytes file, const std::string &path, ReadLimits limits) {
    if (!file || (isMpegName(path) && !mpegAudioWhereExpected(file)))
        return nullptr;
    return std::make_unique<BoundedStream>(path, std::move(file), limits);
}

std::string utf8(const TagLib::String &s) {
    std::string out = s.to8Bit(true);
    // Trim the blanks and zero bytes some taggers leave behind.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
        out.pop_back();
    std::size_t start = out.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : out.substr(start);
}

// The first value of `key` in a property map, trimmed; empty when absent.
std::string firstValue(const TagLib::PropertyMap &map, const char *key) {
    auto it = map.find(key);
    return it == map.end() || it->second.isEmpty() ? std::string() : utf8(it->second.front());
}

// The number of at most `digits` digits a text starts with ("7/12" -> 7,
// "1999-03-04" -> 1999 with 4 digits); 0 when it starts with none.
int leadingNumber(const std::string &text, std::size_t digits) {
    int n = 0;
    std::size_t i = 0;
    while (i < text.size() && i < digits && text[i] >= '0' && text[i] <= '9')
        n = n * 10 + (text[i++] - '0');
    return n;
}

// Title, artist, album, album artist, track and year from the file's own
// property map: the one of the tag the format reads first (ID3v2 before APE
// and ID3v1 in MPEG files, the Vorbis comment in FLAC files, the MP4 item
// list...), where every frame it knows is named (TPE2, ALBUMARTIST, aART and
// "Album Artist" all become ALBUMARTIST). The `Tag` a FileRef gives for MPEG
// and FLAC files is a union of their tags whose property map holds only the
// basic fields; its basic fields still fill what the map lacks (a title only
// in the ID3v1 tag of a file that also has an ID3v2 tag).
void readTextTags(const TagLib::FileRef &ref, MediaInfo &info) {
    const TagLib::PropertyMap map = ref.file()->properties();
    info.title = firstValue(map, "TITLE");
    info.artist = firstValue(map, "ARTIST");
    info.album = firstValue(map, "ALBUM");
    info.albumArtist = firstValue(map, "ALBUMARTIST");
    info.track = leadingNumber(firstValue(map, "TRACKNUMBER"), 9);
    info.year = leadingNumber(firstValue(map, "DATE"), 4);
    if (const TagLib::Tag *tag = ref.tag()) {
        if (info.title.empty())
            info.title = utf8(tag->title());
        if (info.artist.empty())
            info.artist = utf8(tag->artist());
        if (info.album.empty())
            info.album = utf8(tag->album());
        if (info.track == 0)
            info.track = static_cast<int>(tag->track());
        if (info.year == 0)
            info.year = static_cast<int>(tag->year());
    }
}

// Length of a file TagLib does not know (Matroska, AVI, ...): the container's
// duration as libavformat reads it from the header (the media module).
// Opened through the checked descriptor, and given up at the deadline.
std::int64_t containerSeconds(const std::string &path, ReadLimits limits) {
    RegularFile file = RegularFile::open(path);
    if (!file)
        return -1;
    return av::containerSeconds(file.procPath(), limits.time);
}

std::vector<std::uint8_t> bytesOf(const TagLib::ByteVector &v) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t *>(v.data()),
                                     reinterpret_cast<const std::uint8_t *>(v.data()) + v.size());
}

template <typename PictureList>
std::vector<std::uint8_t> pickFlacPicture(const PictureList &pictures) {
    const TagLib::FLAC::Picture *chosen = nullptr;
    for (auto *p : pictures) {
        if (!chosen || (p->type() == TagLib::FLAC::Picture::FrontCover &&
                        chosen->type() != TagLib::FLAC::Picture::FrontCover))
            chosen = p;
    }
    return chosen ? bytesOf(chosen->data()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> id3Cover(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return {};
    const TagLib::ID3v2::AttachedPictureFrame *chosen = nullptr;
    for (auto *frame : tag->frameList("APIC")) {
        auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!pic)
            continue;
        if (!chosen || (pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover &&
                        chosen->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover))
            chosen = pic;
    }
    return chosen ? bytesOf(chosen->picture()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> xiphCover(TagLib::Ogg::XiphComment *tag) {
    return tag ? pickFlacPicture(tag->pictureList()) : std::vector<std::uint8_t>{};
}

} // namespace

bool isUtf8(std::string_view text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

MediaInfo readMediaInfo(const std::string &path, MediaKind kind, ReadLimits limits) {
    if (kind == MediaKind::Picture || kind == MediaKind::None)
        return {};
    return readMediaInfo(FileBytes(RegularFile::open(path)), path, kind, limits);
}

MediaInfo readMediaInfo(FileBytes file, const std::string &path, MediaKind kind, ReadLimits limits) {
    MediaInfo info;
    if (kind == MediaKind::Picture || kind == MediaKind::None)
        return info;
    try {
        auto stream = openForTags(std::move(file), path, limits);
        TagLib::FileRef ref;
        if (stream)
            ref = TagLib::FileRef(stream.get(), true, TagLib::AudioProperties::Fast);
        // Audio that TagLib finds no stream in (no sample rate and no
        // channels: a damaged file, or noise under a known extension) cannot
        // be played either. Tracker modules have channels but no rate.
        const auto *props = ref.isNull() ? nullptr : ref.audioProperties();
        const bool audioRead = props && (props->sampleRate() > 0 || props->channels() > 0);
        if (stream && stream->exceeded()) {
            info.unreadable = true;
        } else if (!ref.isNull() && ref.file()->isValid() && (audioRead || kind == MediaKind::Video)) {
            readTextTags(ref, info);
            if (props)
                info.seconds = props->lengthInSeconds();
            if (info.seconds <= 0 && kind == MediaKind::Video)
                info.seconds = containerSeconds(path, limits);
        } else if (kind == MediaKind::Video) {
            info.seconds = containerSeconds(path, limits);
            info.unreadable = info.seconds < 0;
        } else {
            info.unreadable = true;
        }
        if (stream && stream->exceeded()) { // the parser gave up half way: nothing it read counts
            info = MediaInfo{};
            info.unreadable = true;
        }
    } catch (const std::exception &) {
        info = MediaInfo{};
        info.unreadable = true;
    }
    // Tag texts that are not valid UTF-8 cannot cross the reply: drop them.
    for (std::string *s : {&info.title, &info.artist, &info.album, &info.albumArtist})
        if (!isUtf8(*s))
            s->clear();
    if (info.year < 0 || info.year > 9999)
        info.year = 0;
    return info;
}

std::vector<std::uint8_t> readCover(const std::string &path, ReadLimits limits) {
    try {
        auto stream = openForTags(FileBytes(RegularFile::open(path)), path, limits);
        if (!stream)
            return {};
        TagLib::FileRef ref(stream.get(), false);
        if (ref.isNull() || !ref.file()->isValid() || stream->exceeded())
            return {};
        TagLib::File *file = ref.file();
        if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
            return id3Cover(mpeg->ID3v2Tag(false));
        if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
            auto cover = pickFlacPicture(flac->pictureList());
            return cover.empty() ? xiphCover(flac->xiphComment(false)) : cover;
        }
        if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
            TagLib::MP4::Tag *tag = mp4->tag();
            if (!tag || !tag->contains("covr"))
                return {};
            auto list = tag->item("covr").toCoverArtList();
            return list.isEmpty() ? std::vector<std::uint8_t>{} : bytesOf(list.front().data());
        }
        if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
            return xiphCover(vorbis->tag());
        if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
            return xiphCover(opus->tag());
    } catch (const std::exception &) {
    }
    return {};
}

} // namespace vorlane
