#pragma once

/// Where the player gets its demuxers, and the start and end of the demuxer layer of the process.

#include "media/MMDemuxer.h"

/// Before any player exists: sets FFmpeg up.
void InitDemuxerRegistry();
/// After the last player is gone.
void TermDemuxerRegistry();
/// A demuxer for `client`, not opened, owned by the caller.
MMDemuxer* CreateDemuxer(MMDemuxerClient* client);
