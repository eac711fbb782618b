// Filled by the index library.
