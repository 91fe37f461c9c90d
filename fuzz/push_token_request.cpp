// The push-token registry's decoder of registration requests: with the first byte even, the
// request's query (after a two-byte length) and body come from the input as they are; with it
// odd, the input is the parameter text, enciphered and named as the app's registration does, so
// the decoder's reading of the deciphered text is reached. A text it accepts is the one sent.
#include "AppShell/PushTokenRegistration.h"
#include "Crypto/Cipher.h"
#include "PushToken/PushTokenService.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(push_token_request) {
    static const std::string key = "fuzz-key";
    static svc::PushTokenService service(key);
    fuzz::Input in(data, size);
    if (in.byte() % 2 == 0) {
        const std::string_view query = in.bytes(in.u16());
        service.decode(query, in.rest());
        return 0;
    }
    const std::string_view text = in.rest();
    auto cipher = crypto::encrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                  std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), {},
                                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!cipher) return 0;
    const std::string body(cipher->begin(), cipher->end());
    auto record = service.decode("Token=" + PushTokenRegistration::tokenId(*cipher), body);
    if (record && "DeviceToken=" + record->deviceToken + "&Product=" + record->product + "&Model=" + record->model +
                          "&OsVersion=" + record->osVersion + "&AppVersion=" + record->appVersion +
                          "&Language=" + record->language !=
                      text)
        __builtin_trap();
    return 0;
}
