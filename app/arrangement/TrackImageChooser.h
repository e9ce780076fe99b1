// The track image chooser: the stock track pictures and the user's own in a
// thumbnail grid; add an own picture, remove one of the user's own (never a
// stock picture), and apply the chosen one to the selected tracks.
#pragma once

#include "dialogs/KYRGuiDialog.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CImageListControl;
class CThumbnail;

namespace trackimages
{
struct ImageEntry
{
    std::string path;
    bool stock = false;
};

// Files of a folder (no folders, no names beginning with '.'), by name.
std::vector<juce::File> ListImageFolder(const juce::File& folder);
// The stock pictures, then the user's own.
std::vector<ImageEntry> CollectImages(const juce::File& stockFolder, const juce::File& userFolder);
// The first picture whose file name is the current one (so a stock copy wins), -1 when none.
int FindCurrentImage(const std::vector<ImageEntry>& images, const std::string& currentFileName);
// Only a regular file whose real path lies inside the user's own folder may be removed.
bool IsRemovable(const juce::File& file, const juce::File& userFolder);
// The index to select after a removal: the same index, or the last one; -1 when none is left.
int SelectionAfterRemoval(int removedIndex, int countAfter);
} // namespace trackimages

// What the chooser changes: the track it was opened for and the selected tracks.
class ITrackImageTarget
{
public:
    virtual ~ITrackImageTarget() = default;
    // File name of the track's current picture (empty for none).
    virtual std::string GetImageFileName() = 0;
    virtual bool HasImageControl() = 0;
    // Sets the picture of the target track, with undo.
    virtual void SetImage(const std::string& cachedPath) = 0;
    // Sets the picture of every selected track as one undo set "UNDO_TrackIcon".
    virtual void ApplyToSelectedTracks(const std::string& cachedPath) = 0;
};

class CTrackImageChooser : public KYRGuiDialog
{
public:
    static constexpr int kTemplateId = 1091;
    static constexpr int kAddButton = 1087;
    static constexpr int kRemoveButton = 1088;
    static constexpr int kGridFrame = 1090;
    static constexpr int kGridId = 123123;
    static constexpr int kMaxTerminationPolls = 1000;

    CTrackImageChooser(ITrackImageTarget& target, const juce::File& stockFolder, const juce::File& userFolder,
                       bool modal = true);
    ~CTrackImageChooser() override;

    // Shows the dialog near the main window (returns when it closes when modal).
    bool Run(HWND parent);

    bool InitRezGuiControls(int width, int height) override;
    void HandleNotification(int message, void* data, Observable* from) override;
    bool OnClose() override;
    void actionListenerCallback(const juce::String& message) override;

    // Buttons and the grid's double click.
    void OnOK();
    void OnAddOwnImage();
    void OnRemove();
    void OnImageChosen(CThumbnail* item);

    CImageListControl* GetGrid() const { return m_grid.get(); }
    const std::vector<trackimages::ImageEntry>& GetImages() const { return m_images; }
    // The selected picture's path (empty for none).
    std::string GetSelectedPath() const;
    bool SelectPath(const std::string& path);
    void OnSelectionChanged(CThumbnail* item);
    int GetTerminationPolls() const { return m_terminationPolls; }
    bool IsWindowGone() const { return m_windowGone; }
    // The grid's loader has no picture left to load (its queue drained); any thread.
    void MarkLoadingDone() { m_loadingDone = true; }
    bool IsLoadingDone() const { return m_loadingDone.load(); }
    bool LoaderIdle();

    // Replaceable for tests: the yes/no question before a removal, the file
    // picker of "Add", and caching a picture into the user's folder.
    std::function<bool(const std::string& path)> confirmRemove;
    std::function<std::string()> chooseImageFile;
    std::function<std::string(const std::string& path)> cacheImage;

private:
    bool BuildImageGrid();
    void StopLoaderAndClose();

    ITrackImageTarget& m_target;
    juce::File m_stockFolder, m_userFolder;
    std::unique_ptr<CImageListControl> m_grid;
    std::vector<trackimages::ImageEntry> m_images;
    std::string m_selectedPath;
    int m_terminationPolls = 0;
    bool m_windowGone = false;
    bool m_initialised = false;
    std::atomic<bool> m_loadingDone{true};
};
