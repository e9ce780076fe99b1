#include "utilities/CDLookup.h"

#include "utilities/CMyList.h"

CDLookup::CDLookup() : m_artists(new CMyList), m_albums(new CMyList), m_songs(new CMyList) {}

CDLookup::~CDLookup()
{
    FreeRecords(m_artists);
    FreeRecords(m_albums);
    FreeRecords(m_songs);
    delete m_artists;
    delete m_albums;
    delete m_songs;
}

void CDLookup::FreeRecords(CMyList* list)
{
    if (!list)
        return;
    list->Lock();
    for (int i = 0; i < list->NumNodes(); ++i)
    {
        void* record = list->Index(i);
        if (list == m_artists)
            delete static_cast<CDArtistRecord*>(record);
        else if (list == m_albums)
            delete static_cast<CDAlbumRecord*>(record);
        else
            delete static_cast<CDSongRecord*>(record);
    }
    list->RemoveAll();
    list->Unlock();
}
