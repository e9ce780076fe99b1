// Walks of the mixer's track graph shared by the track and the mixer.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType

#include <cstdint>
#include <utility>
#include <vector>

class CAudioEffectV2;
class CEffectChain;
class CTrackAudioBuffer;
class CPCMMixer;
class CPCMTrack;
struct FXSend;

namespace trackgraph
{
// Every track the mixer holds: master, preview, tracks, submixes, ReWire
// tracks, sends, output busses, instrument outputs (each once).
void CollectAllTracks(CPCMMixer* mixer, std::vector<CPCMTrack*>& out);
// Frees the send's token on its source's reader, takes it out of the
// source's sends and the destination's sends in, and deletes it. Returns
// true when both lists held it.
bool DeleteSend(FXSend* send);
// Releases the side chain of every effect of the chain that reads `track`,
// and the audio followers of its effects' controllers that follow it.
void ReleaseSideChainsOn(CEffectChain* chain, CPCMTrack* track);
// The instrument chain and the instrument effects chain of a MIDI track buffer.
std::vector<CEffectChain*> InstrumentChainsOf(CTrackAudioBuffer* buffer);
// The tracks (ID and tap) that the effect's audio followers read.
void FollowedTracksOf(CAudioEffectV2* effect, std::vector<std::pair<std::uint32_t, TAudioReaderType>>& out);
// The destination track IDs of the MIDI routers in a MIDI track's instrument chain.
void RouterDestinationsOf(CTrackAudioBuffer* buffer, std::vector<std::uint32_t>& out);
} // namespace trackgraph
