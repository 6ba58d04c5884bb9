// The text of every help page, for the search page. Written again whenever a page changes.
var helpPages = [
{
"page": "index.html",
"title": "Quillmere Help",
"text": "Quillmere designs gardens built around water: lay out the lot and the house, shape the ground, plant it, add ponds, streams and fountains, then walk through the result. Choose a subject below, use the index , or search the help. Getting started Welcome to Quillmere Getting started The welcome screen The main window Menus Category tabs and tool bars The view Status bar Property panel Keyboard shortcuts Working with designs Designs, saving and undo Selecting and changing objects Settings Wizards Water features Water features Ponds Streams Waterfalls Fountains Jumping jets Building Building Houses Doors, windows and house lights Fences Decks and deck stairs Retaining walls and edging Pictures Terrain Terrain Slopes Height grids Height maps Lot boundaries Landscape Landscape Regions and paths Trees and plants Rocks and rock borders Garden lights Accessories Text Dimensions The walkthrough The realtime walkthrough Realtime camera paths Movies"
},
{
"page": "overview.html",
"title": "Welcome to Quillmere",
"text": "Quillmere is a program for designing residential gardens around water. You lay out the lot with a house, decks, fences and walls, shape the ground, paint lawns and paths, plant trees and shrubs, and add ponds, streams, waterfalls and fountains. When you like what you see, walk through the garden in real time, with moving water, birds and fish, the sound of the garden and the light of the time of day you chose. Getting started A new design holds only the ground and the sky. There are three easy ways to begin: Open a sample garden (File, Open sample...) and change it to suit your own yard. Run the Water Garden wizard (Wizards menu). It asks for the size of your lot and for a pond, house and fence style, lets you place them on a map, and builds the garden for you. Start from nothing. Choose a category tab above the tool bar (Building, Terrain, Landscape, Water Features or Utilities), pick a tool and click in the view to add your first object. While you work, the status bar at the bottom of the window tells you what the current tool expects: which button to click and which keys change what it does. Press F1 at any time for help on the tool or the panel you are using. The welcome screen When the program starts without a design to open, the welcome screen offers to open a sample garden, to run the Water Garden wizard, to start a new design or to quit. Move the mouse over a choice to see it highlighted and click it. Press Escape to close the welcome screen and go straight to the main window. You can bring it back at any time with File, Welcome menu... Read on: The main window , Designs and undo , Selecting and changing objects . getting started starting a design new design lot"
},
{
"page": "window.html",
"title": "The main window",
"text": "The main window has a menu bar at the top, the category tabs with their tool bar beneath it, the 3D view in the middle, the property panel on the right and the status bar at the bottom. Menus File : new, open and save designs, sample gardens, the welcome screen, printing and the most recently used designs. Edit : undo and redo, cut, copy, paste and delete, the Move, Rotate and Scale tools, selecting all or nothing, grouping, and the drawing order of ground regions. Add : every kind of object, sorted as on the tabs: Building, Terrain, Landscape, Water Garden and Utilities. Settings : grid and angle snap, automatic dimensions, snap, terrain, environment and program settings, and making the design your desktop wallpaper or screen saver. View : the top-down and perspective views, the realtime walkthrough, movies, the view tools and which kinds of object are shown. Wizards : the pond, house and Water Garden wizards. Help : this help, technical support, the website and the program's version. Right-click an object in the view for a short menu of the edit commands. Category tabs and tool bars The five category tabs (Building, Terrain, Landscape, Water Features, Utilities) each show a tool bar with the Add tools of that category. Click a button to make its tool current; its button stays pressed while it is. The view tabs switch between the top-down plan and the perspective view, and the view tool bar holds Move, Rotate, Scale, Pan, Zoom and Orbit. The view The top-down view shows the garden as a plan from above, handy for laying things out; the perspective view shows it as you would see it standing in the yard. In either view, whatever the current tool: drag with the middle mouse button to pan; drag with the right mouse button to orbit around the garden; drag with the left and right buttons held together to zoom; hold the arrow keys to scroll. The Pan, Zoom and Orbit tools do the same with the left button. Zoom to Selection (Z) brings the selected objects into view. Status bar The status bar describes the menu item under the mouse while a menu is open, and otherwise tells you what the current tool expects. Property panel The panel on the right shows the properties of the selected objects, or, while an Add tool is current, the values the next new object will get. Its rows are grouped in sections; click a section's heading to fold it away or open it again. When the rows do not fit, scroll the panel with the mouse wheel or the scroll bar at its right. Drag a slider and the objects follow at once; when you let go, the whole drag is one step that Undo takes back. Or type a value in the box beside the slider, with or without its unit, and press Enter or Tab (Tab moves on to the next value). A value is kept within its limits. Buttons such as Edit points act at once; a greyed row does not apply in the present state. When objects of different kinds are selected, the panel only says Multiple Types Selected. menus tabs tool bar view status bar property panel top-down view perspective view camera pan zoom orbit"
},
{
"page": "documents.html",
"title": "Designs, saving and undo",
"text": "Each garden is one design file with the extension .qmd . File, Save writes it; a design that has never been saved asks for a name first, as Save As... always does. File, Open... and Open sample... open a design; the four designs you used last are listed at the bottom of the File menu. Before a new design, another design or a wizard replaces the one you are working on, the program asks whether to save your changes. Answer Cancel to go back to your design untouched. When automatic saving is switched on in the program settings, the design is saved every few minutes as you work. Undo and redo Every change to the design (adding, deleting, moving, a change in the property panel) can be taken back with Edit, Undo (Ctrl+Z) and made again with Edit, Redo (Ctrl+Shift+Z). The Undo item names the change it will take back. Cut, copy and paste Cut, Copy and Paste work on the selected objects, so you can copy a planting from one corner of the garden to another, or from one design to the next. Printing File, Print... prints the current view. Print screen shot... prints one of the pictures taken with F5 during the walkthrough. documents saving opening undo redo recent files samples printing qmd files"
},
{
"page": "editing.html",
"title": "Selecting and changing objects",
"text": "Most editing starts with a selection. With the Move tool (the usual tool), click an object to select it; click again where objects lie behind one another to step through them. Drag a rectangle over empty ground to select everything inside it. Hold SHIFT to add to the selection. Selected objects are outlined in white. Move, rotate and scale With the Move tool (T), drag a selected object to slide it over the ground; all selected objects move together. The Rotate tool (R) turns the selection about its centre, and the Scale tool (S) makes it larger or smaller. Each drag is one step that Undo takes back. Rotating objects With the Rotate tool, drag a selected object left or right to turn the whole selection about the vertical axis through its centre. Angle snap (Ctrl+A) turns it in steps of the snap angle. Scaling objects With the Scale tool, drag a selected object to grow or shrink the whole selection evenly about its centre. Editing points Objects drawn as an outline or a line (houses, decks, fences, walls, edging, regions, paths, ponds, streams, rock borders, lot boundaries, dimensions and camera paths) have an Edit points button in their panel. While it is pressed you work on the points of the outline instead of the whole object: click a point to select it, SHIFT-click to select more, drag to move them, and CTRL-click an edge to insert a new point. The Move, Rotate and Scale tools then act on the selected points. Values that act on points (corner sharpness, a path's width, a height grid's height) are greyed while no point is selected. The button is greyed in an Add tool's panel: points are edited on objects that exist. Rotating points While editing points, the Rotate tool turns the selected points about their centre, leaving the rest of the outline where it is. Scaling points While editing points, the Scale tool moves the selected points toward or away from their centre. Working with several objects When you select several objects of one kind, the property panel shows their properties together: a value they share shows as it is, a value on which they differ shows empty, and a change applies to every one of them as one step that Undo takes back. Objects of different kinds have no properties in common: the panel then only says Multiple Types Selected. Select All and Select None are in the Edit menu. Once a design holds many objects, use View, Show/hide objects... to hide the kinds you are not working on. Groups Edit, Grouping, Group joins the selected objects into a group that selects and moves as one; a white rectangle surrounds it. Ungroup parts it again. Drawing order of ground regions Where regions and paths overlap on the ground, the one drawn last is on top. Select a region and use Edit, Render order, Bring to top or Send to bottom. Showing and hiding objects View, Show/hide objects... lists every kind of object under Building, Terrain, Landscape, Water garden and Utilities. Untick a kind to hide it from the view; Show all and Hide all change every box at once. Hidden objects stay in the design and are saved with it. Nothing changes until you press OK; Cancel leaves everything as it was. The Dimensions box is the same switch as Settings, Dimensions. selecting selection moving rotating scaling several objects groups point editing points render order show and hide"
},
{
"page": "settings.html",
"title": "Settings",
"text": "The Settings menu holds the program's choices. Grid snap (Ctrl+G), Angle snap (Ctrl+A) and Dimensions (Ctrl+D) switch on and off directly; a tick shows which are on. Snap and grid settings Sets the angle that Angle snap turns objects by, the spacing of the grid, whether the grid is shown, and whether grid and angle snap are on. With grid snap on, points you click land on the grid. Terrain material Chooses the picture that covers the ground wherever no region is painted, usually a lawn. The change applies to the whole terrain and is saved with the design. Environment settings Sets the scene of the walkthrough: the time of day (sunrise, morning, noon, afternoon, sunset or evening, with a preview of its sky), the ambient sound and its volume (Play and Stop let you listen), the wind and how much wildlife comes to visit. Stronger wind sways plants and trees further. Program settings Chooses metric or English units, whether the 3D hardware of your computer is used, and automatic saving every few minutes. Hardware settings... switches light coronas, gamma correction and anti-aliasing. Some changes take effect the next time the program starts; it will tell you so. Wallpaper and screen saver Setup Wallpaper... makes a picture of your design the desktop background. Setup Screen Saver... sets up a movie of your design as the screen saver. settings grid snap angle snap grid snap terrain material environment time of day program settings units metric auto save hardware settings dimensions wallpaper screen saver"
},
{
"page": "walkthrough.html",
"title": "The realtime walkthrough",
"text": "View, Realtime Walkthrough... (Ctrl+Enter) lets you walk through your garden. First a settings window asks how to move and how the picture should look: Camera control : manually with the mouse and keyboard, or automatically along one of the design's realtime camera paths. Invert : moving the mouse forward looks down instead of up. Display options : the screen resolution and the quality of the shadows. Better shadows take longer to prepare. While the garden is prepared a progress window is shown; Cancel stops and the walkthrough does not start. Walking Key or mouse Does Arrow keys or W, A, S, D, or the left mouse button held walk Move the mouse look around Plus and minus on the number pad raise or lower your eyes F1 show or hide the key help F5 take a screen shot Escape leave the walkthrough Help and the editing commands are not available while the walkthrough runs. Realtime camera paths A realtime camera (Add, Utilities, Realtime camera) is a path that the walkthrough and movies follow. Left-click its points on the ground and right-click when done. In its panel you set the speed and, for each selected point, its elevation, direction, angle and hold time. The camera speed sets how fast it moves along the path. Choose \"Automatic\" in the walkthrough settings to follow it. Movies View, Create movie... records a walk along a realtime camera path to a movie file with the garden's sound. When the design has no camera path yet, the program offers to start one. When the movie is done, a window shows its name: Play movie opens it in the desktop's video player and leaves the window open, Set movie as my screen saver hands it to the screen saver set-up, and Done closes the window. walkthrough realtime shadows screen shots camera path realtime camera movies full screen"
},
{
"page": "wizards.html",
"title": "Wizards",
"text": "The wizards build objects from ready-made styles in a few steps. Use Next and Back to move between the pages, Finish to build, and Cancel to leave without changing anything. Pond wizard Choose a pond style; a picture shows each one. Finish adds the pond to your design, where you can move it and change its outline like any other pond. House wizard Choose a house style; Finish adds the house with its roof, doors and windows. Water Garden wizard Builds a whole garden: set the size of the lot, choose a pond, a house and a fence style, then drag the pond and the house into place on the map of the lot. Finish replaces the current design with the new garden, with a fence around the lot that meets the house. Because the current design is replaced, the wizard first asks whether to save your changes. wizards pond wizard house wizard water garden wizard styles"
},
{
"page": "water.html",
"title": "Water features",
"text": "Water is at the heart of every Quillmere garden. All water features are on the Water Features tab and in Add, Water Garden: Ponds , dug into the ground along an outline you draw; Streams , that run along a line from pond to pond or down a slope; Waterfalls , that spill water from above; Fountains , that spray water into the air; Jumping jets , that throw arcs of water on and off. Water ripples and moves in the walkthrough, and fish, birds and butterflies come to visit. water features water garden"
},
{
"page": "pond.html",
"title": "Ponds",
"text": "A pond is dug into the ground along the outline you draw, lined, filled with water and edged with rocks. Fish swim in it during the walkthrough. Adding a pond Left-click the points of the outline on the ground, one after the other, and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a pond Select it to see its properties in the panel. Set the liner material, the water depth, and the rocks around the edge: their material, their size and whether they are smoother. Press Edit points to change the outline: Corner sharpness rounds or sharpens the selected points, and Rock border puts rocks along the edges between selected points or takes them away. pond water rocks around a pond"
},
{
"page": "stream.html",
"title": "Streams",
"text": "A stream runs along a line you draw on the ground, in a bed cut into the terrain, with water that ripples as it flows. Adding a stream Left-click the points of the line on the ground and right-click when done. BACKSPACE takes back the last point. The preview shows the stream at its width. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a stream Select it to see its properties in the panel. Choose the material of its bed. Press Edit points to change its course; Width sets the width of the stream at the selected points. stream water"
},
{
"page": "waterfall.html",
"title": "Waterfalls",
"text": "A waterfall is a model of falling water, set where water should spill down: over rocks, from a wall or into a pond. Adding a waterfall Click on the ground where it should stand. A waterfall over a pond or a stream sends its ripples into that water. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a waterfall Select it to see its properties in the panel. Choose its model, its height above the ground, its size and its angle. waterfall water"
},
{
"page": "fountain.html",
"title": "Fountains",
"text": "A fountain is a model with a spray of water that rises and falls back in the walkthrough. Adding a fountain Click on the ground where it should stand. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a fountain Select it to see its properties in the panel. Choose its model and spray, its height above the ground, its size and its angle. The spray runs in the walkthrough. fountain spray water"
},
{
"page": "jet.html",
"title": "Jumping jets",
"text": "A jumping jet throws a single arc of water that switches on and off, landing with a splash. Adding a jumping jet Click on the ground where it should stand. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a jumping jet Select it to see its properties in the panel. Set its elevation and angle, how long it runs (On time) and pauses (Off time), the Start delay, the Flow rate and how long the water takes to land (Travel time). Jets that run in turn make a chain of leaping water. jumping jet jet water"
},
{
"page": "building.html",
"title": "Building",
"text": "The Building tab holds the house and everything built around it: Houses with their roofs; Doors, windows and house lights , hung on a house wall; Fences , decks and deck stairs ; Retaining walls and edging ; Pictures , flat images such as a photo of your own house front. building house structures"
},
{
"page": "house.html",
"title": "Houses",
"text": "A house is built from its footprint: walls of the height you choose, corner trim, a roof over the whole outline and a trim colour. Adding a house Left-click the points of the outline on the ground, one after the other, and right-click when done. BACKSPACE takes back the last point. The walls follow the outline and the roof is built over it. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a house Select it to see its properties in the panel. Set the roof material, the wall material, the wall height, the elevation, the roof pitch and the trim colour. Press Edit points to change the outline; Gable roof gives the edges between selected points a gable instead of a sloping roof. house roof walls of a house building"
},
{
"page": "openings.html",
"title": "Doors, windows and house lights",
"text": "Doors With the Door tool, click on a wall of a house where the door should go. Select a door to choose its model and its elevation in the panel, or drag it along the wall. Windows With the Window tool, click on a wall of a house where the window should go. Select a window to choose its model and its elevation. House lights With the House light tool, click on a wall of a house to hang a lamp there. Choose its model and the colour of its light. House lights shine in the walkthrough, best seen at dusk or at night. door window house light light on a house"
},
{
"page": "fence.html",
"title": "Fences",
"text": "A fence runs along a line you draw, built from posts, rails and boards as its style says. Adding a fence Left-click the points of the line on the ground and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a fence Select it to see its properties in the panel. Choose the fence style and material, whether it steps down slopes (Stepped) and which side faces out (Switch sides). Save style... keeps the fence's look as a style of your own. Press Edit points to change its course. fence fence style"
},
{
"page": "deck.html",
"title": "Decks and deck stairs",
"text": "A deck is a wooden platform over the outline you draw, set above the highest ground under it, with railings where you want them. Adding a deck Left-click the points of the outline on the ground, one after the other, and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a deck Select it to see its properties in the panel. Set its material, elevation, board direction and cap style. Press Edit points to change the outline; Railing puts a railing along the edges between selected points or takes it away. Deck stairs With the Deck stairs tool, move the mouse over a deck: the stairs follow it along the nearest edge of the deck, and a click places them there. Away from a deck nothing is shown and a click places nothing. The deck leaves a gap in its railing where the stairs stand. In the panel set the total width, the tread run and the highest step (Max rise), and railings on the left and the right. With Auto-calculate height the stairs reach from the deck to the ground; otherwise set the total height yourself. To move placed stairs, drag them with the Move tool: they slide along the deck's edges and jump to whichever edge is nearest. Stairs go with their deck when it is deleted. deck stairs deck stairs"
},
{
"page": "walls.html",
"title": "Retaining walls and edging",
"text": "A retaining wall holds back the ground along a line you draw, with a cap on top. Adding a retaining wall Left-click the points of the line on the ground and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a retaining wall Select it to see its properties in the panel. Set the wall material, the cap material, the width and the height. Press Edit points to change its course; Height and Corner sharpness then apply to the selected points. Edging Edging is a low border of stone or brick along a bed or a path. Draw it like a retaining wall and set its material, width and height in the panel. retaining wall edging wall"
},
{
"page": "picture.html",
"title": "Pictures",
"text": "A picture is a flat image standing in the garden, such as a photo of your house front or a painted backdrop. Adding a picture Click on the ground where the picture should stand and drag to set its size. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a picture Select it to see its properties in the panel. Choose the image, its width, height and elevation. Scale evenly keeps its proportions; Rotate to face viewer turns it toward you wherever you stand. picture image photo"
},
{
"page": "terrain.html",
"title": "Terrain",
"text": "The ground of a new design is flat. The Terrain tab holds the tools that shape it: Slopes tilt the ground from a line; Height grids raise or lower a patch of ground point by point; Height maps shape a patch from a grey picture; Lot boundaries mark the edge of your property. Ponds, regions and paths change the ground under them too. The picture that covers the ground is chosen in Settings, Terrain settings. On the Landscape tab, regions and paths paint the ground with lawn, bark, gravel or paving. terrain ground shaping the ground"
},
{
"page": "slope.html",
"title": "Slopes",
"text": "A slope tilts the ground: it rises from where you start it toward the direction you give it. Adding a slope Left-click where the slope starts, then left-click again to set its direction. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a slope Select it to see its properties in the panel. Set its Rise (how much higher it ends) and its Run (how far it reaches); the panel shows the angle and the grade that result. Press Edit points to move its ends. slope hill"
},
{
"page": "heightgrid.html",
"title": "Height grids",
"text": "A height grid is a rectangle of ground with points you can raise and lower one by one, for mounds, berms and hollows. Adding a height grid Left-click one corner, then left-click again to set its size. Hold SHIFT to make it square. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a height grid Select it to see its properties in the panel. Set its width and length. Press Edit points to pick points of the grid, then set their height in the panel. height grid mound hollow"
},
{
"page": "heightmap.html",
"title": "Height maps",
"text": "A height map shapes a rectangle of ground from a grey picture. Adding a height map Left-click and drag to set the size of the patch. Hold SHIFT to make it square. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a height map Select it to see its properties in the panel. Choose the grey picture (light is high, dark is low), its width and length, and the height of its brightest part. In the Add tool's panel the width and length are greyed: the drag that adds the height map sets them. height map grey picture"
},
{
"page": "lot.html",
"title": "Lot boundaries",
"text": "A lot boundary shows where your property ends. It marks the ground only and changes nothing else. Adding a lot boundary Left-click the points of the outline on the ground, one after the other, and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a lot boundary Select it to see its properties in the panel. Press Edit points to change the outline. lot boundary property line lot"
},
{
"page": "regions.html",
"title": "Regions and paths",
"text": "A region paints an area of ground with a material such as lawn, bark, gravel or paving, and can raise or lower the ground inside it. Adding a region Left-click the points of the outline on the ground, one after the other, and right-click when done. BACKSPACE takes back the last point. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a region Select it to see its properties in the panel. Choose the material that covers it and the height of the ground inside it. Press Edit points to change the outline; Corner sharpness rounds or sharpens the selected points. Paths A path is a band of material along a line. Left-click the points of the line on the ground and right-click when done. BACKSPACE takes back the last point. Set its width and material in the panel; with Edit points, Width applies to the selected points. region path lawn paving gravel bed"
},
{
"page": "landscape.html",
"title": "Landscape",
"text": "The Landscape tab holds everything that grows or stands in the garden: Regions and paths on the ground, and edging ; Trees and plants , including trees of your own design; Rocks and rock borders ; Garden lights ; Accessories : benches, statues, pots and every other placed model. The Utilities tab adds text , dimensions and realtime cameras . landscape planting"
},
{
"page": "plants.html",
"title": "Trees and plants",
"text": "Trees Adding a tree Click on the ground where it should stand. Choose the kind of tree in the panel's art browser first. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a tree Select it to see its properties in the panel. Choose another kind, its height above the ground, its size and its angle. Trees sway in the wind of the walkthrough. Plants Plants are added the same way as trees: choose one in the panel and click on the ground. Hold CTRL to plant several in a row. The tree designer The tree designer grows a tree of your own. In the panel set the trunk (height, bottom and top diameter, curve), the branches (where they start and end, their spacing angle and distance) and the foliage (material and model); a new random seed grows a different tree from the same settings. Save... keeps it as a model that you can then plant like any other tree. tree plant shrub flower tree designer"
},
{
"page": "accessory.html",
"title": "Accessories",
"text": "Accessories are the placed models of the garden: benches, statues, pots, furniture and more. Adding an accessory Choose a model in the panel's art browser, then click on the ground where it should stand. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing an accessory Select it to see its properties in the panel. Choose another model and its elevation. Align to terrain tilts it with the slope of the ground; otherwise it stands upright. While Align to terrain is ticked the model takes its tilt from the ground, so its rotations about X and Z are greyed. accessory bench statue model placed model"
},
{
"page": "lights.html",
"title": "Garden lights",
"text": "Garden lights are lamps that stand on the ground and light the garden after dark. Adding a light Click on the ground where it should stand. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a light Select it to see its properties in the panel. Choose the lamp's model and the colour of its light. Lights shine in the walkthrough and cast their light on the ground around them. light lamp garden light"
},
{
"page": "rocks.html",
"title": "Rocks and rock borders",
"text": "Rocks Adding a rock Click on the ground where it should stand. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a rock Select it to see its properties in the panel. Choose its shape, its material, its size and its angle. Rock borders A rock border is a row of rocks along a line. Left-click the points of the line on the ground and right-click when done. BACKSPACE takes back the last point. In the panel set the material and size of the rocks, whether they are smoother and whether the border closes into a ring; press Edit points to change the line. rock boulder rock border stones"
},
{
"page": "text.html",
"title": "Text",
"text": "A text is a label in the garden, to name a bed or leave a note on the design. Adding a text Click on the ground where the text should stand. A text of several lines is typed in its own window: the button beside the text row opens it. Enter starts a new line; OK keeps what you typed, Cancel leaves the text as it was. A text holds up to about 4,000 characters, as a saved design keeps it. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a text Select it to see its properties in the panel. Type the text and choose its font, style, height, colour, alignment (left, centre or right) and angle. The button beside the text opens a larger window for several lines; OK keeps what you typed, Cancel leaves the text as it was. text labels notes"
},
{
"page": "dimension.html",
"title": "Dimensions",
"text": "A dimension is a measuring line that shows the distance between its two ends. Adding a dimension Left-click the two ends of the distance you want to measure. The property panel shows the values the new object will get; change them before you start. Hold CTRL as you finish to add another one straight away; otherwise the Move tool comes back. Changing a dimension Select it to see its properties in the panel. The dimension shows its length in the units of the program settings. Set its elevation and line colour; press Edit points to move its ends. Settings, Dimensions (Ctrl+D) shows the sizes of objects while you draw them. dimension measuring distance"
},
{
"page": "keys.html",
"title": "Keyboard shortcuts",
"text": "These keys work while the view has the keyboard focus (click in the view first). Key Command Ctrl+N New design Ctrl+O Open a design Ctrl+S Save Ctrl+Z Undo Ctrl+Shift+Z Redo Ctrl+X, Ctrl+C, Ctrl+V Cut, copy, paste Delete Delete the selection T, R, S Move, Rotate, Scale tool Z Zoom to the selection Ctrl+G Grid snap on or off Ctrl+A Angle snap on or off Ctrl+D Dimensions on or off Ctrl+Enter Realtime walkthrough F1 Help on the current tool or panel Alt or F10 Open the menu bar with the keyboard While drawing an outline, BACKSPACE takes back the last point and Escape stops the tool. The keys of the walkthrough are listed under Walking . keyboard shortcuts keys accelerators"
}
];
