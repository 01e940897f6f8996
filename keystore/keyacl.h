#pragma once
// The credentials that pass between the key store, the dialogs and the main window: the user
// name, the passphrases of the four levels and the two keys of the safe. User names and
// passphrases are the bytes of the typed text in the ANSI code page; keys are raw bytes.
#include "keystore/secure_bytes.h"

class TKeyACL {
 public:
  TKeyACL() = default;
  virtual ~TKeyACL() = default;

  const SecureBytes& GetUsername() const { return username_; }
  const SecureBytes& GetAdminPassphrase() const { return admin_; }
  const SecureBytes& GetPublicPassphrase() const { return public_; }
  const SecureBytes& GetPrivatePassphrase() const { return private_; }
  const SecureBytes& GetShredPassphrase() const { return shred_; }
  const SecureBytes& GetHardwareKey() const { return hardware_; }
  // The key material of the encrypted file system.
  const SecureBytes& GetSoftwareKey() const { return software_; }

  void SetUsername(SecureBytes value) { username_ = std::move(value); }
  void SetAdminPassphrase(SecureBytes value) { admin_ = std::move(value); }
  void SetPublicPassphrase(SecureBytes value) { public_ = std::move(value); }
  void SetPrivatePassphrase(SecureBytes value) { private_ = std::move(value); }
  void SetShredPassphrase(SecureBytes value) { shred_ = std::move(value); }
  void SetHardwareKey(SecureBytes value) { hardware_ = std::move(value); }
  void SetSoftwareKey(SecureBytes value) { software_ = std::move(value); }

 private:
  SecureBytes username_;
  SecureBytes admin_;
  SecureBytes public_;
  SecureBytes private_;
  SecureBytes shred_;
  SecureBytes hardware_;
  SecureBytes software_;
};
