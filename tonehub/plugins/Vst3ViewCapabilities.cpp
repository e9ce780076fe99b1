#include "Vst3ViewCapabilities.h"

#include "../effects/ModuleLoader.h"
#include "fileutil/Log.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <cstring>

using namespace Steinberg;

namespace pluginhost
{
namespace
{
// The host context a controller made for the question is initialised with.
class QueryHostContext : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        static const char16_t text[] = u"Palaveen";
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown_iid) || FUnknownPrivate::iidEqual(iid, Vst::IHostApplication_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    Vst::IComponent* component = nullptr;
};

// The module's .so inside a bundle folder (or the path itself for a plain file).
juce::String ModuleBinaryOf(const juce::String& bundlePath)
{
    const juce::File bundle(bundlePath);
    if (!bundle.isDirectory())
        return bundlePath;
    return bundle.getChildFile("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so")
        .getFullPathName();
}

// A separate edit controller made from the module's factory and initialised; null when none.
Vst::IEditController* MakeController(Vst::IComponent& component, const juce::String& bundlePath,
                                     QueryHostContext& host)
{
    TUID cid{};
    if (component.getControllerClassId(cid) != kResultOk)
        return nullptr;
    HMODULE module = tonehub::FindLoadedModule(ModuleBinaryOf(bundlePath).toRawUTF8());
    if (module == nullptr)
        return nullptr;
    using FactoryEntry = IPluginFactory* (*)();
    auto entry = reinterpret_cast<FactoryEntry>(tonehub::ModuleSymbol(module, "GetPluginFactory"));
    IPluginFactory* factory = entry ? entry() : nullptr;
    void* made = nullptr;
    if (factory == nullptr || factory->createInstance(cid, Vst::IEditController_iid, &made) != kResultOk || !made)
        return nullptr;
    auto* controller = static_cast<Vst::IEditController*>(made);
    if (controller->initialize(&host) != kResultOk)
    {
        controller->release();
        return nullptr;
    }
    return controller;
}
} // namespace

bool QueryVst3ViewCapabilities(juce::AudioPluginInstance& instance, const juce::String& bundlePath,
                               ViewCapabilities& out)
{
    out = ViewCapabilities{};
    ComponentFinder finder;
    instance.getExtensions(finder);
    if (finder.component == nullptr)
        return false;
    QueryHostContext host;
    Vst::IEditController* controller = nullptr;
    bool separate = false;
    void* single = nullptr;
    if (finder.component->queryInterface(Vst::IEditController_iid, &single) == kResultOk && single)
        controller = static_cast<Vst::IEditController*>(single);
    else
    {
        controller = MakeController(*finder.component, bundlePath, host);
        separate = controller != nullptr;
    }
    if (controller == nullptr)
        return false;
    // A controller of its own learns of its processor through the component's connection point;
    // only the controller side is connected so the component keeps the host's controller.
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    if (separate)
    {
        void* p = nullptr;
        if (finder.component->queryInterface(Vst::IConnectionPoint_iid, &p) == kResultOk && p)
            componentPoint = static_cast<Vst::IConnectionPoint*>(p);
        p = nullptr;
        if (controller->queryInterface(Vst::IConnectionPoint_iid, &p) == kResultOk && p)
            controllerPoint = static_cast<Vst::IConnectionPoint*>(p);
        if (componentPoint && controllerPoint && controllerPoint->connect(componentPoint) != kResultOk)
        {
            controllerPoint->release();
            controllerPoint = nullptr;
        }
    }
    IPlugView* view = controller->createView(Vst::ViewType::kEditor);
    if (view != nullptr)
    {
        void* scaling = nullptr;
        if (view->queryInterface(IPlugViewContentScaleSupport_iid, &scaling) == kResultOk && scaling)
        {
            auto* support = static_cast<IPlugViewContentScaleSupport*>(scaling);
            out.scalable = support->setContentScaleFactor(1.0f) == kResultOk;
            support->release();
        }
        out.resizable = view->canResize() == kResultOk;
        if (out.resizable)
        {
            ViewRect rect(0, 0, 0, 0);
            if (view->checkSizeConstraint(&rect) == kResultOk)
            {
                out.minWidth = rect.right - rect.left;
                out.minHeight = rect.bottom - rect.top;
            }
        }
        view->release();
    }
    if (controllerPoint)
    {
        controllerPoint->disconnect(componentPoint);
        controllerPoint->release();
    }
    if (componentPoint)
        componentPoint->release();
    if (separate)
        controller->terminate();
    controller->release();
    return view != nullptr;
}
} // namespace pluginhost
