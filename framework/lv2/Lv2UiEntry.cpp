// The one symbol the UI binary exports: lv2ui_descriptor, with the C callbacks that reach Lv2Ui.
// Nothing may unwind into the host, so every callback ends exceptions here.
#include "EffectFactory.h"
#include "Lv2Turtle.h"
#include "Lv2Ui.h"

#include <cstring>
#include <string>

namespace
{
const std::string& UiUri()
{
    static const std::string uri = UiUriOf(DescribeEffect().lv2Uri);
    return uri;
}

Lv2Ui* FromHandle(LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*>(handle);
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    try
    {
        if (!pluginUri || std::strcmp(pluginUri, DescribeEffect().lv2Uri) != 0)
            return nullptr;
        return Lv2Ui::Create(write, controller, features, widget).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void Cleanup(LV2UI_Handle handle)
{
    try
    {
        delete FromHandle(handle);
    }
    catch (...)
    {
    }
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    try
    {
        if (Lv2Ui* ui = FromHandle(handle))
            ui->PortEvent(port, bufferSize, format, buffer);
    }
    catch (...)
    {
    }
}

int Idle(LV2UI_Handle handle)
{
    try
    {
        Lv2Ui* ui = FromHandle(handle);
        return ui ? ui->Idle() : 1;
    }
    catch (...)
    {
        return 0;
    }
}

const LV2UI_Idle_Interface kIdleInterface = {Idle};

const void* ExtensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    return nullptr;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    static const LV2UI_Descriptor descriptor = {UiUri().c_str(), Instantiate, Cleanup, PortEvent,
                                                ExtensionData};
    return index == 0 ? &descriptor : nullptr;
}
