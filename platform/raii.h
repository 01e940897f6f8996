#pragma once
// Small owners used around system resources and byte buffers.
#include <cstddef>
#include <utility>

// Owns one file descriptor and closes it when the scope ends; -1 means nothing is owned.
class TSysHandleRAII {
 public:
  explicit TSysHandleRAII(int handle = -1) : handle_(handle) {}
  ~TSysHandleRAII();
  TSysHandleRAII(const TSysHandleRAII&) = delete;
  TSysHandleRAII& operator=(const TSysHandleRAII&) = delete;

  int Handle() const { return handle_; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(handle_, -1); }

 private:
  int handle_;
};

// An owned array of T with its count; freed when the owner goes.
template <typename T>
class arr_ptr {
 public:
  explicit arr_ptr(size_t count) : data_(new T[count]()), count_(count) {}
  ~arr_ptr() { delete[] data_; }
  arr_ptr(const arr_ptr&) = delete;
  arr_ptr& operator=(const arr_ptr&) = delete;

  T* get() const { return data_; }
  size_t count() const { return count_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_;
  size_t count_;
};
