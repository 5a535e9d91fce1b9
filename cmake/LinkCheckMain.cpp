// The entry of a layer's link check (cmake/PlinthwayLayers.cmake): the program
// is linked to prove that the layer's objects need nothing from above, and is
// never run.
int main()
{
    return 0;
}
