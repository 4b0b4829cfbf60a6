// Gives every test folder's support library at least one source (and a home for
// its precompiled headers) when the folder has no helper_*.cpp of its own.
