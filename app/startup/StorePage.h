// The store page of the details panel over the store client. The program
// has a store client only where one is installed; without it (or logged out,
// or with the preference off) the store page has no tab. Message thread only.
#pragma once

#include "tabpages/CGuiTabPage.h"

#include <string>
#include <vector>

// What the page and the panel ask of the store client.
class IStoreClient
{
public:
    virtual ~IStoreClient() = default;
    virtual bool IsLoggedIn() const = 0;
    // The products the catalog lists for a filter with default values.
    virtual std::vector<std::string> DefaultProducts() const = 0;
    // New items: the client's count and the count the user has seen.
    virtual int ItemCount() const = 0;
    virtual int SeenCount() const = 0;
    virtual void MarkSeen() = 0;
};

class PalaveenStoreTab : public CDockableGuiTabPage
{
public:
    PalaveenStoreTab();

    // The client (null: none installed); the page does not own it.
    void SetClient(IStoreClient* client) { m_client = client; }
    IStoreClient* Client() const { return m_client; }

    bool Create(int x, int y, int width, int height) override;
    void Resize(int width, int height) override;
    void Update(bool force) override;
    juce::String GetDockName() override { return "store"; }
    juce::String GetDockTitle() override;
    juce::String GetHelpPage() const override { return "store-tab"; }
    void paint(juce::Graphics& g) override;

    const std::vector<std::string>& Products() const { return m_products; }

private:
    IStoreClient* m_client = nullptr;
    std::vector<std::string> m_products;
};
