// Notices of the project that the arrangement window's panes act on, sent by
// the program model's services.
#pragma once

// The master track's effect chain changed: the transport bar's master-effects button follows it.
constexpr int kNotifyMasterEffectsButton = 1241;
