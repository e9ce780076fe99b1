// The audio tracks' requests that the project editor and the arrangement
// window carry out: clearing an effect's side-chain input and refreshing the
// transport bar's master-effects button.
#include "ProgramEditingNotices.h"
#include "ProgramServices.h"

#include "CProject.h"
#include "ProjectEditor.h"

void pvmodel::AudioTrackProject::ClearEffectSidechain(CAudioEffect* effect, CTrack* track, CEffectChain* chain,
                                                      int chainNumber)
{
    CProgramModel* model = CProgramModel::Current();
    if (model == nullptr || effect == nullptr)
        return;
    model->Editor().SetEffectSidechain(effect, track, chain, chainNumber, nullptr, 0, true);
}

void pvmodel::AudioTrackProject::RefreshMasterEffectsButton()
{
    project.SendNotification(kNotifyMasterEffectsButton, nullptr);
}
