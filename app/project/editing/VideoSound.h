// The sound of a video file written to a 16-bit PCM WAV file through FFmpeg:
// the best audio stream, at its own rate, down-mixed to at most two channels,
// written to a temporary file that is renamed only when all went well.
#pragma once

#include <functional>
#include <string>

// 0 on success; a negative FFmpeg error code otherwise. A cancel through the
// progress callback (returning false) gives kVideoSoundCancelled.
constexpr int kVideoSoundCancelled = -1000001;
int RenderVideoSoundToWav(const std::string& videoPath, const std::string& wavPath,
                          const std::function<bool(int percent)>& progress);
// The file has no sound stream (a silent video is no error to report).
bool IsNoSoundStream(int code);
// The error's text ("" when there is none).
std::string VideoSoundErrorText(int code);
