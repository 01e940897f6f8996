#pragma once
// The key file "safe.tvk" and the log-in against it: one encrypted entry per access level, each
// opened by that level's passphrase and carrying the user name and the two keys of the safe.
#include <cstddef>

#include "keystore/access_level.h"
#include "keystore/atomic_file.h"
#include "keystore/keyacl.h"
#include "keystore/secure_bytes.h"
#include "keystore/string_list.h"
#include "platform/wide_exception.h"
#include "platform/wide_string.h"

class TKeySafe {
 public:
  class Err : public EWideException {
   public:
    using EWideException::EWideException;
  };
  class AuthErr : public Err {
   public:
    using Err::Err;
  };

  TKeySafe() = default;
  virtual ~TKeySafe() = default;
  TKeySafe(const TKeySafe&) = delete;
  TKeySafe& operator=(const TKeySafe&) = delete;

  // The credentials given at log-in, as bytes in the ANSI code page.
  void SetUsername(SecureBytes username) { username_ = std::move(username); }
  void SetPassphrase(SecureBytes passphrase) { passphrase_ = std::move(passphrase); }
  const SecureBytes& GetUsername() const { return username_; }
  const SecureBytes& GetPassphrase() const { return passphrase_; }

  // Appends the pairs of the key file to list. Raises EFOpenError for a missing, locked or
  // unreadable file and Err "The key file is damaged!" for one over KeyFile::kMaxFileBytes; a
  // cut file gives the pairs complete before the cut, and LastLoadWasCut says so.
  virtual void Load(Xdr::TStringList& list);
  bool LastLoadWasCut() const { return lastLoadWasCut_; }
  // Replaces the key file with list; a failure leaves the previous file as it was.
  virtual void Save(const Xdr::TStringList& list);
  virtual bool Exists();
  virtual bool Delete();

  // Opens the entry of the log-in credentials, fills acl from it and sets Level. A file cut
  // inside a later entry still opens the entries before the cut, so the Admin can reach and
  // back up the safe. Raises Err with an empty message for a key file without entries, Err for
  // a damaged one, and AuthErr
  // "Authentication has failed!" when no entry opens. A Shred log-in leaves the exchange of the
  // Private and Shred entries pending (see CommitShredSwap).
  void Authenticate(TKeyACL& acl);

  // After a Shred log-in, once the safe has been erased: exchanges the Private and Shred entries
  // and saves the key file, so that the passphrase just used opens the Private entry from now on
  // and the former Private passphrase the Shred entry. Until then the key file is unchanged. On
  // failure the exchange is dropped and Entries cleared, so the next log-in reads the file again.
  bool ShredSwapPending() const { return shredSwapPending_; }
  void CommitShredSwap();

  // Writes credentials. At level Undefined or Admin all four entries are made from acl (keys
  // drawn at random where acl has none) and the level becomes Admin; at a lower level only the
  // entry that the session's passphrase opens is rewritten, with the level's own passphrase of
  // acl, and refused when the new user name and passphrase already open an entry. Raises Err for
  // an empty user name or passphrase, and Err "The key file is incomplete!..." for a change on a
  // cut key file, which would otherwise be written with entries missing.
  void StoreCredentials(const TKeyACL& acl);

  // Stores changed credentials with the keys of current, so the safe's key never changes.
  void ChangeCredentials(const TKeyACL& current, TKeyACL& changed);

  TAccessLevel Level = TAccessLevel::Undefined;
  // The key file as last loaded: entry names with their ciphertexts.
  Xdr::TStringList Entries;
  WideString KeyFilePath;

 protected:
  // Lets a test fail a save at any step.
  TSaveFaultHook SaveFaultHook;

 private:
  size_t SessionEntry() const;
  void StoreAllEntries(const TKeyACL& acl);
  void StoreSessionEntry(const TKeyACL& acl);

  SecureBytes username_;
  SecureBytes passphrase_;
  bool lastLoadWasCut_ = false;
  bool shredSwapPending_ = false;
  bool shredSwapCommitted_ = false;
};
