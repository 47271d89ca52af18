#pragma once
// One run of the game scene headless with the player bot, from a seed until the bot's first
// death (no revive) or a cap, and what ended it: the bot's soak measure and its autopsy.
#include <cstdint>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"

namespace game {

struct BotTrial {
    uint64_t seed = 0;
    double seconds = 0;  // of play, from the end of the first countdown
    bool died = false;
    // What ended the run: "front" (an obstacle met head on), "side" (caught after a stumble),
    // "pit", or "" when the cap came first.
    std::string cause;
    std::string obstacle;  // the obstacle a sensor touches at the end ("" for a pit)
    int lane = 0;
    float walkSpeed = 0;
    bool inAir = false, sliding = false;
    std::string scene;  // what lay around the runner (AutoPlayer::describe)
    std::vector<AutoPlayer::Decision> decisions;
    int plans = 0, plansWithoutMargin = 0, plansWithoutAnswer = 0, offCourse = 0;
    double worstOffCourse = 0;
    double lastNoAnswerTime = -1;
    std::string lastNoAnswer;
};

// Plays `seed` at a frame every `frameSeconds` for up to `capSeconds` of running.
BotTrial runBotTrial(uint64_t seed, double capSeconds, double frameSeconds = 1.0 / 60);

// A few lines for a person: the end, what the bot saw, its last keys.
std::string describeTrial(const BotTrial& trial);

}  // namespace game
