/*
 * Keeps the artist page's inputs and turns them into what is shown. Starting takes the strip
 * offset saved in the library and shows the initial item; a pick saves the offset and queues the
 * next album. Both end in show(), which replaces the two detail lists together, and play() reads
 * the first of them.
 */
#include "artiststate.h"

#include "library.h"

#include <QTimer>

void ScrollOffset::setOffset(double offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    emit offsetChanged();
}

ArtistState::ArtistState(QObject *parent)
    : QObject(parent)
    , m_controller(new ScrollOffset(this))
{
}

double ArtistState::stripWidthFor(qsizetype albums)
{
    constexpr double cell = 120;
    // Six albums give 730, seven or more 720, and an empty strip still gets 10.
    return albums <= 6 ? cell * double(albums) + 10 : cell * 6;
}

QString ArtistState::captionText(const QString &caption)
{
    return caption == QLatin1String("None") ? QString() : caption;
}

void ArtistState::setLibrary(Library *library)
{
    if (m_library == library)
        return;
    m_library = library;
    emit libraryChanged();
}

void ArtistState::setAlbums(PendingItems *albums)
{
    if (m_albums == albums)
        return;
    // Without this, the replaced list would go on signalling changes through this state.
    if (m_albums)
        disconnect(m_albums, nullptr, this, nullptr);
    m_albums = albums;
    if (m_albums) {
        connect(m_albums, &PendingItems::changed, this, &ArtistState::albumsChanged);
        connect(m_albums, &PendingItems::changed, this, &ArtistState::startIndexChanged);
    }
    emit albumsChanged();
    emit startIndexChanged();
}

const QList<IDItem> &ArtistState::albumList() const
{
    // Static, because a reference is returned even while there are no albums.
    static const QList<IDItem> none;
    return m_albums ? m_albums->items() : none;
}

void ArtistState::setItem(const IDItem &item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
    // The index depends on the item as well as on the albums, so both setters announce it.
    emit startIndexChanged();
}

QVariantList ArtistState::showers() const
{
    QVariantList showers;
    for (const IDItem &album : albumList())
        showers.append(QVariant::fromValue(album.shower));
    return showers;
}

void ArtistState::start()
{
    if (m_library)
        m_controller->setOffset(m_library->stripOffset());
    show(m_item);
}

int ArtistState::startIndex() const
{
    const QList<IDItem> &albums = albumList();
    const auto found = std::find_if(albums.cbegin(), albums.cend(),
                                    [this](const IDItem &album) { return album.ixd.path == m_item.ixd.path; });
    return found == albums.cend() ? -1 : int(found - albums.cbegin());
}

void ArtistState::select(int i)
{
    const QList<IDItem> &albums = albumList();
    if (i < 0 || i >= albums.size())
        return;
    if (m_library)
        m_library->setStripOffset(m_controller->offset());
    // The album is copied now, since the list may have changed by the time the call runs; with
    // this as context, the call is dropped if the state is destroyed first.
    QTimer::singleShot(0, this, [this, album = albums.at(i)] { show(album); });
}

void ArtistState::play()
{
    if (m_playList && m_playList->status() == PendingItems::Ready)
        emit playRequested(m_playList->paths(), 0);
}

void ArtistState::show(const IDItem &album)
{
    // Held back until currentChanged has gone out, so bindings never read a list that is already
    // deleted.
    PendingItems *oldPlayList = m_playList;
    PendingItems *oldTracks = m_tracks;
    m_current = album;
    m_playList = detailOf(album);
    m_tracks = detailOf(album);
    emit currentChanged();
    // The views let go of the old lists with the change above.
    if (oldPlayList)
        oldPlayList->deleteLater();
    if (oldTracks)
        oldTracks->deleteLater();
}

PendingItems *ArtistState::detailOf(const IDItem &album)
{
    auto *pending = new PendingItems(this);
    if (m_library && m_library->groupDetail)
        pending->wait(m_library->groupDetail(album.ixd.albumArtist, album.ixd.album));
    return pending;
}
