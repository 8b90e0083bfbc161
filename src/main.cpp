// Placeholder until the run driver's main lands.
int main() { return 0; }
