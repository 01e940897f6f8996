/*
 * Keeps one process-wide lookup function and sends each message through it.
 */
#include "keystore/translate.h"

#include <atomic>

namespace {

std::atomic<KeyStoreTranslator> installedTranslator{nullptr};

}  // namespace

void SetKeyStoreTranslator(KeyStoreTranslator translator) { installedTranslator.store(translator); }

WideString TranslateKeyStoreText(const char* msgid) {
  // Loaded once, so the test and the call use the same pointer even if another thread replaces it.
  const KeyStoreTranslator translator = installedTranslator.load();
  return translator ? translator(msgid) : Platform::FromUtf8(msgid);
}
