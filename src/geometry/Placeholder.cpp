// Keeps the library non-empty until its first types arrive.
