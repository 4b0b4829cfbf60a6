// Linked with every object of the widget-free core and nothing else; see src/CMakeLists.txt.
int main()
{
    return 0;
}
