#include "tags.h"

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

extern "C" {
#include <libavformat/avformat.h>
}

#include <exception>

namespace vorlane {
namespace {

std::string utf8(const TagLib::String &s) {
    std::string out = s.to8Bit(true);
    // Trim the blanks and zero bytes some taggers leave behind.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
        out.pop_back();
    std::size_t start = out.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : out.substr(start);
}

// Length of a file TagLib does not know (Matroska, AVI, ...): the container's
// duration as libavformat reads it from the header.
std::int64_t containerSeconds(const std::string &path) {
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0)
        return -1;
    std::int64_t seconds = -1;
    if (ctx->duration == AV_NOPTS_VALUE || ctx->duration <= 0)
        avformat_find_stream_info(ctx, nullptr);
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        seconds = (ctx->duration + AV_TIME_BASE / 2) / AV_TIME_BASE;
    avformat_close_input(&ctx);
    return seconds;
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

MediaInfo readMediaInfo(const std::string &path, MediaKind kind) {
    MediaInfo info;
    if (kind == MediaKind::Picture || kind == MediaKind::None)
        return info;
    try {
        TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
        if (!ref.isNull() && ref.file()->isValid()) {
            if (TagLib::Tag *tag = ref.tag()) {
                info.title = utf8(tag->title());
                info.artist = utf8(tag->artist());
                info.album = utf8(tag->album());
                info.track = static_cast<int>(tag->track());
                info.year = static_cast<int>(tag->year());
                TagLib::PropertyMap props = tag->properties();
                auto it = props.find("ALBUMARTIST");
                if (it != props.end() && !it->second.isEmpty())
                    info.albumArtist = utf8(it->second.front());
            }
            if (auto *props = ref.audioProperties())
                info.seconds = props->lengthInSeconds();
            if (info.seconds <= 0 && kind == MediaKind::Video)
                info.seconds = containerSeconds(path);
        } else if (kind == MediaKind::Video) {
            info.seconds = containerSeconds(path);
            info.unreadable = info.seconds < 0;
        } else {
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

std::vector<std::uint8_t> readCover(const std::string &path) {
    try {
        TagLib::FileRef ref(path.c_str(), false);
        if (ref.isNull() || !ref.file()->isValid())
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
