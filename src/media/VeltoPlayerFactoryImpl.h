#pragma once

/// The media subsystem's entry into the engine: the factory of players and the MIME types they play.

#include <string>
#include <vector>

#include "VeltoPlayer.h"

class VeltoPlayerFactoryImpl : public VeltoPlayerFactory {
public:
    void GetSupportedTypes(std::vector<std::string>& types) override;
    /// A new VideoPlayer, owned by the caller.
    VeltoPlayer* CreatePlayer(VeltoClient* client) override;

    /// Whether `mime` (lower case, no parameters) is one of the types the players play.
    static bool PlaysType(const std::string& mime);
};

/// The process's factory, never null.
VeltoPlayerFactory* GetPlayerFactory();
/// Before any page: makes the decoder's arbiter and installs the factory into the engine.
void InitVideoPlayback();
/// After every page: deletes the arbiter and the players still registered with it.
void TermVideoPlayback();
