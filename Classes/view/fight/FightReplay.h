#pragma once
// Plays a recorded quest answer (the body of a 6300601) without a server: the answer's own fighters
// become the team, a fight scene runs and replays the battle, and the replay ends with the win or lose
// animation instead of asking the server for more. Used by `client --replay FILE`, the replay test,
// the fuzz target and the frame benchmark.

#include <string>

#include "NP_Client.pb.h"

class CFightReplay {
public:
    // The answer in `bytes`; false with the reason when it is not one.
    static bool parse(const std::string& bytes, net_protocol::G2CQuest& out, std::string* error);
    // Reads and parses a file of at most 1 MiB.
    static bool load(const std::string& path, net_protocol::G2CQuest& out, std::string* error);
    // Whether the game can take a replay now (its tables are loaded).
    static bool isReady();
    // Starts the replay (the scene change applies at the next frame).
    static void play(const net_protocol::G2CQuest& answer);
    // The end animation has run (or the answer was refused).
    static bool isOver();
    static bool isPlaying();
};
