#pragma once
// Audio-session set-ups: mixed playback for the keep-alive sound, play-and-record for the recorder.
class ASCAudioSessionConfiguration {
public:
    static bool configGlobalAudioSession();
    static bool configRecordAudioSession();
};
