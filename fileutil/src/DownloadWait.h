// Waiting for a download's thread to end (private to vyofutls and its tests).
#pragma once

class CInternetDownload;

// Blocks until the download thread has ended; returns at once when none runs.
// Must not be called on the download thread, nor while holding the download's lock.
void WaitForDownloadThread(CInternetDownload& download);
