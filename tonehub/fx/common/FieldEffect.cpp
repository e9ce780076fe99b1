#include "common/FieldEffect.h"

namespace fxframe
{
CFieldEffect::CFieldEffect(const EffectInfo& info, const FieldLayout& layout) : CBuiltInEffect(info), mLayout(layout) {}

void CFieldEffect::BindFields(std::initializer_list<float*> fields, CEffectSlider* sliders)
{
    jassert(static_cast<int>(fields.size()) == mInfo.parameterCount && mInfo.parameterCount <= kMaxFields);
    int i = 0;
    for (float* field : fields)
        mFields[i++] = field;
    mFieldSliders = sliders;
}

void CFieldEffect::Store(int index, double value)
{
    const ParameterInfo& p = mInfo.parameters[index];
    int slot = 0;
    while (mLayout.recordOrder[slot] != index)
        ++slot;
    *mFields[index] = static_cast<float>(ClampValue(value, p.minimum, p.maximum, mInfo.defaults[slot]));
}

// --- Settings and parameters ------------------------------------------------------------------

void CFieldEffect::GetValues(double* values)
{
    for (int slot = 0; slot < mInfo.parameterCount; ++slot)
        values[slot] = *mFields[mLayout.recordOrder[slot]];
}

void CFieldEffect::SetValues(const double* values)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    for (int slot = 0; slot < mInfo.parameterCount; ++slot)
        Store(mLayout.recordOrder[slot], values[slot]);
    FieldsChanged();
}

float CFieldEffect::GetParameterValue(int index)
{
    return *mFields[index];
}

void CFieldEffect::SetParameterValue(int index, float value)
{
    std::lock_guard<std::mutex> guard(mStateLock);
    Store(index, value);
    FieldsChanged();
}

// --- Editor -------------------------------------------------------------------------------------------

void CFieldEffect::OnInitDialog()
{
    const int count = mInfo.parameterCount;
    for (int i = 0; i < count; ++i)
        SetLabel(mLayout.controls[i].label, mInfo.parameters[i].name, true);
    LoadThumbs(mLayout.thumb, mLayout.thumbSecond);
    for (int i = 0; i < count; ++i)
    {
        const FieldControl& c = mLayout.controls[i];
        CreateSlider(mFieldSliders[i], c.placeholder, c.sliderMinimum, c.sliderMaximum, false);
    }
    SetSlidersToValue();
    PaintSliderText();
}

void CFieldEffect::SetSlidersToValue()
{
    for (int i = 0; i < mInfo.parameterCount; ++i)
        mFieldSliders[i].setPos(static_cast<int>(*mFields[i] * mLayout.controls[i].sliderScale), false);
    PostRepaintText();
}

void CFieldEffect::OnSliderChanged()
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        for (int i = 0; i < mInfo.parameterCount; ++i)
            Store(i, mFieldSliders[i].getPos() / mLayout.controls[i].sliderScale);
        FieldsChanged();
    }
    PostRepaintText();
}

void CFieldEffect::PaintSliderText()
{
    for (int i = 0; i < mInfo.parameterCount; ++i)
    {
        const FieldControl& c = mLayout.controls[i];
        if (c.format != nullptr)
            WriteEdit(c.edit, c.format, *mFields[i] * c.textScale);
        else
            WriteEditInt(c.edit, (*mFields[i] + c.paintOffset) * c.textScale);
    }
}

bool CFieldEffect::OnCommand(int id, int code)
{
    if (code != EN_KILLFOCUS)
        return false;
    for (int i = 0; i < mInfo.parameterCount; ++i)
    {
        const FieldControl& c = mLayout.controls[i];
        if (c.edit != id)
            continue;
        const float value = TypedValue(i, ReadEdit(id));
        SetParameterValue(i, value);
        if (c.format != nullptr)
            WriteEdit(id, c.format, value * c.textScale);
        else
            WriteEditInt(id, value * c.textScale);
        mFieldSliders[i].setPos(static_cast<int>(value * c.sliderScale), true);
        return true;
    }
    return false;
}

int CFieldEffect::SliderParameter(HWND slider)
{
    return FindSlider(mFieldSliders, mInfo.parameterCount, slider);
}
} // namespace fxframe
