// The project's merged list of effect-chain presets: the user's chain-preset
// folder first, then the meta-effects folder; of two presets whose names
// differ only in letter case the first listed (the user's) stays. Observers
// hear notification 1063 after every rebuild.
#pragma once

#include "tonehub/effects/MetaPresets.h"

#include <string>
#include <vector>

class Observable;

class CChainPresetList
{
public:
    static constexpr int kPresetsChanged = 1063;

    explicit CChainPresetList(Observable* observers = nullptr) : m_observers(observers) {}
    ~CChainPresetList();
    CChainPresetList(const CChainPresetList&) = delete;
    CChainPresetList& operator=(const CChainPresetList&) = delete;

    void SetUserFolder(const std::string& folder) { m_userFolder = folder; }
    // The folder handed to the effect framework (empty: the framework's own).
    void SetMetaEffectsFolder(const std::string& folder) { m_metaFolder = folder; }
    void RefreshMetaPresets();

    AIList<MetaPresetStorage>* GetList() const { return m_list; }
    std::vector<std::string> Names() const;
    // The name of an entry: its text name, else its byte-string name (empty: none).
    static std::string EntryName(const MetaPresetStorage& entry);

private:
    void Free();

    Observable* m_observers;
    std::string m_userFolder;
    std::string m_metaFolder;
    AIList<MetaPresetStorage>* m_list = nullptr;
};
