#include "AppShell/ASCAudioSessionConfiguration.h"

#include "Device/AudioSession.h"

bool ASCAudioSessionConfiguration::configGlobalAudioSession() {
    dev::AudioSession& s = dev::AudioSession::sharedInstance();
    bool ok = s.setActive(false);
    ok = s.setCategory(dev::AVAudioSessionCategoryPlayback) && ok;
    const bool mixed = s.setMixWithOthers(true);
    ok = s.setActive(true) && ok;
    return mixed && ok;
}

bool ASCAudioSessionConfiguration::configRecordAudioSession() {
    dev::AudioSession& s = dev::AudioSession::sharedInstance();
    bool ok = s.setActive(false);
    if (!s.setCategory(dev::AVAudioSessionCategoryPlayAndRecord)) return false;
    ok = s.setActive(true) && ok;
    return ok;
}
