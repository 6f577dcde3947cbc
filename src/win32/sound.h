// Asynchronous playing of wave files, standing in for sndPlaySoundA.
#pragma once
#include <string>

// sndPlaySoundA's flag: return at once while the sound plays.
inline constexpr unsigned kSndAsync = 1;

// Plays the file with the first of pw-play, paplay and aplay found on PATH, started
// detached; a sound still playing from an earlier call is stopped first. True when a
// player could be started (whether it can play the file is the player's business).
bool PlayWaveFile(const std::string& path, unsigned flags = kSndAsync);
