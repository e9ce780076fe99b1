// Undo records that bring the details panel's pages up to date after undo
// and redo: an editor brackets its records with a pair of them (one acting
// on undo before its records, one acting on redo after them), so the page is
// refreshed once, after the whole set, in both directions. The sound page's
// record acts only while its clip is still the first selected clip.
#pragma once

#include "utilities/CUndoAtom.h"

#include <functional>

class IEditorViewClip;

// What the records ask of the program: a page refresh (deferred, not forced)
// and the first selected clip. The details panel registers itself.
class IDetailsPageSync
{
public:
    virtual void UpdateDetailsPage(int page) = 0;
    // Null while no clip is selected.
    virtual const IEditorViewClip* FirstSelectedClip() const = 0;

protected:
    ~IDetailsPageSync() = default;
};

// The program's side over two functions (the details panel fills them).
class CDetailsPageSync final : public IDetailsPageSync
{
public:
    std::function<void(int page)> update;
    std::function<const IEditorViewClip*()> firstSelectedClip;
    void UpdateDetailsPage(int page) override
    {
        if (update)
            update(page);
    }
    const IEditorViewClip* FirstSelectedClip() const override { return firstSelectedClip ? firstSelectedClip() : nullptr; }
};

namespace pvdetails
{
void SetDetailsPageSync(IDetailsPageSync* sync);
IDetailsPageSync* GetDetailsPageSync();
} // namespace pvdetails

class CDetailsSyncUndo : public CUndoAtom
{
public:
    enum Timing
    {
        kOnUndo = 0,
        kOnRedo = 1,
        kOnBoth = 2,
    };
    CDetailsSyncUndo(int page, int timing);
    CUndoAtom* Clone() override;
    void Apply(bool redo) override;
    // No text of its own: the buffer is left as it is.
    void GetUndoText(char* buffer, unsigned size) override;

    int GetPage() const { return m_page; }
    int GetTiming() const { return m_timing; }
    // Undo acts for timings 0 and 2, redo for 1 and 2; any other timing never.
    static bool ActsOn(int timing, bool redo);

protected:
    virtual bool StillApplies(IDetailsPageSync& sync) const;

private:
    int m_page;
    int m_timing;
};

class CSoundDetailsSyncUndo : public CDetailsSyncUndo
{
public:
    CSoundDetailsSyncUndo(int page, int timing, const IEditorViewClip* clip);
    CUndoAtom* Clone() override;
    const IEditorViewClip* GetClip() const { return m_clip; }

protected:
    bool StillApplies(IDetailsPageSync& sync) const override;

private:
    const IEditorViewClip* m_clip;
};
