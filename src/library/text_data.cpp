// The greetings of Brask and Wendrel, and the note on each tune in folder
// listing order (library/roster.h says who wrote which). Single lines of ASCII.
#include "library/text_data.h"

// Each greeting is one paragraph, written as adjacent string literals that the compiler joins into
// a single line, so a break between pieces needs its own leading or trailing space, as in " and
// skip". The size 11 is fixed here: a paragraph added without raising it fails to compile, and a
// smaller count of initializers leaves the last slots as null pointers.
const char* const greetingTexts[11] = {
    "Hello and welcome to Quorvel #1, the very first music disk by Brask & Wendrel! Two groups, "
    "sixteen musicians, thirty brand new chip tunes and one very long scroller that you are "
    "reading right now. Code by Kabrun, graphics by Vellum and Yarrowby, music by everybody who "
    "could hold a tracker without dropping it. Use y, x, c, v and b to go back, play, pause, stop"
    " and skip, the arrows and page keys to wander through the playlist, r to repeat a tune you "
    "love and escape when you have had enough (you never will!). Every tune has a few words from "
    "its musician waving past at the bottom, so keep an eye on them. Grab a drink, turn the "
    "volume up and enjoy the ride!",
    "Kelvish of Brask on the keys now. First of all, a huge thank you to Oskeen for dragging both"
    " groups into one project and not giving up when we missed the first deadline, and the "
    "second, and the one after that. Thanks to Kabrun for the code, which worked on the first try"
    " (it did not, but he asked me to write that). Thanks to Vellum and Yarrowby for the pixels, "
    "and to every musician on this disk for putting up with my nagging. Now the greetings, in no "
    "particular order. Hello to the Tinfoil Orchestra, who still owe us a pizza from Gravelmoot. "
    "Hello to Plasma Yak, the loudest group at any party and somehow also the kindest. Greetings "
    "to Static Otters, keep those demos coming, we love the otter logo. Respect to Moss Cartel "
    "for the best invitation intro of the year, the one with the singing teapot. Hello to Hexagon"
    " Soup, the Lint Collective and the Ninth Lemon crew. Hugs to Cobweb Kitchen, who fed half "
    "the party hall at Loopcamp with one pot of soup and a lot of optimism. Hello to Sine Wombat,"
    " I still have your cassette. Hi to Gloomfarm, Pixelmouth and Byteflake, see you at "
    "Wintersync. Special greetings to the Dustbunny Division for lending us a table, three chairs"
    " and an extension cable when ours caught fire (only a little). Greetings to Velvet Abacus, "
    "Owlbeam and the Paperjam Union. Hi to Kettlebrain and Lampfish!! A personal hello to Tarmac,"
    " Vimble, Quibb and Wobblefish, who taught me that the best tunes are written at four in the "
    "morning and deleted at nine. Hello to Lemmiq, still waiting for that remix. Hi to Ploof and "
    "Skarnia, thanks for the couch. And to everybody at Pulsehaven last summer: that sunrise over"
    " the lake with the big screen still running was the reason we started this disk. Keep making"
    " things, keep sharing them, keep being nice to each other. Kelvish signing off, back to the "
    "tracker.",
    "Grevlin here. Kelvish says I have to write something, so: hey. Thanks to Kelvish for writing"
    " my comments, because I cannot. Hello to Nettlebot and Brindle for the late night jams, to "
    "Cassowary for the headphones I never gave back, and to everybody who ever said something "
    "nice about my tunes at a party while I was too shy to answer. I heard you. Thank you.",
    "Oskeen of Wendrel here, and I have been given the long paragraph, so make yourself "
    "comfortable. This disk started as a joke at Pulsehaven, around three in the morning, when "
    "Kelvish and I were sitting on an upturned crate behind the party hall and arguing about "
    "whether anybody still listens to music disks. I said nobody does. He said everybody would, "
    "if somebody made a good one. We shook hands on it, and two winters, four hundred messages "
    "and one slightly burnt extension cable later, here it is. So, first the thanks. To everybody"
    " in Wendrel: Aldrek, Emberline, Fennick, Hobnail, Inkwhistle, Pockle, Rustmoth, Zindle and "
    "Yarrowby, you are the best and most stubborn bunch of people I know, and I mean both of "
    "those as compliments. To everybody in Brask: Bramvold, Drumlin, Grevlin, Kabrun, Kelvish, "
    "Lurvo, Nimbrel, Quindle, Sorrelwick and Vellum, thank you for letting a bunch of strangers "
    "from the other side of the river into your channel and for never once complaining about our "
    "spelling. A special welcome back to Bramvold, who disappeared for nine years and returned "
    "with a tune that made three of us cry on a video call. Now the greetings, and there are a "
    "lot of them, because we have met a lot of lovely people over the years. Hello to the whole "
    "Tinfoil Orchestra, especially Krumple and Saffi, who let us sleep on their floor at "
    "Wintersync and then made us breakfast, which is more than anybody can ask for. Hello to "
    "Plasma Yak, who brought a fog machine to a party in a school gym and were politely asked to "
    "take it home again. Greetings to the Static Otters, whose demo about a lighthouse made me "
    "want to write music in the first place. Hello to Moss Cartel, Hexagon Soup and the Lint "
    "Collective, still the three finest names in the scene. Greetings to Ninth Lemon, who once "
    "organised a party on a boat that did not leave the harbour because the captain was asleep. "
    "Hello to Cobweb Kitchen and their famous soup, to Sine Wombat and their famous lack of soup,"
    " and to Gloomfarm, who are much happier people than their name suggests. Big greetings to "
    "Pixelmouth, Byteflake and the Dustbunny Division, thank you for the chairs, the cable and "
    "the moral support. Greetings to Velvet Abacus, Owlbeam and the Paperjam Union, see you at "
    "Tape Harbour next spring if the ferry runs. Hello to Kettlebrain, whose coder still answers "
    "every question with another question, and to Lampfish, whose musician still answers every "
    "question with a bass line. And now the parties. Thanks to the organisers of Gravelmoot for "
    "the best compo screen we have ever seen, even if it was held up by two ladders. Thanks to "
    "Loopcamp for the tents, the rain and the singalong at the end. Thanks to Wintersync for the "
    "hot tea and the cold floor. Thanks to Pulsehaven for the lake, the sunrise and the crate. "
    "Thanks to Bitfjord for letting us show an early version of this disk on the big screen at "
    "four in the morning, when the only people still awake were us, the cleaners and one very "
    "tired dog. Now some personal messages. Tarmac, you still have my favourite mug, I know you "
    "do. Vimble, thank you for the postcards. Grizzletooth, you were right about the snare. "
    "Muddle, you were wrong about the bass, but I forgive you. Ferrox, please stop sending me "
    "pictures of your cat, no, actually, keep sending them. Quibb and Wobblefish, the trophy from"
    " the wild compo is still on my shelf and I dust it every week. Lemmiq, the remix can wait, "
    "we all know it can. Ploof, thank you for the lift home after Loopcamp, the car smelled of "
    "wet socks but you saved our lives. Skarnia, your pixel font is still the prettiest thing I "
    "have ever seen. Brindle and Nettlebot, thank you for testing this disk on every machine you "
    "could find, including the ancient one in your garage. Cassowary, Grevlin says he will give "
    "you the headphones back, but do not hold your breath. Hesk, Dibbs and Tolliver, thanks for "
    "the long nights on the party network and the short nights in the tent. To everybody I "
    "forgot: I am sorry, I am old, I will greet you twice on the next disk. The scene has always "
    "been about people more than pixels or notes, and the people we met while making this disk "
    "are the reason it exists. Thank you all. Now stop reading, go and make something, and show "
    "it to your friends. Oskeen out! <3 <3",
    "Sorrelwick of Brask at the keyboard. My four tunes are near the end of the list, I hope you "
    "stay that long. Greetings first to my partner in crime Nimbrel, who listened to every "
    "version of every tune and always said the last one was the best. Hello to Quindle, the "
    "calmest person in the scene, and to Lurvo, who never writes anything but always turns up "
    "with the snacks. Hello to the Paperjam Union and the Velvet Abacus crew, and to everybody at"
    " Bitfjord who sang along to my tune at the campfire, even though it has no words. Thanks to "
    "Oskeen and Kelvish for pushing us, and to Kabrun for making my tunes look good. See you all "
    "at the next party!",
    "Pockle here, hello, hello! Greetings to Ploof, Wobblefish and the whole Plasma Yak gang, to "
    "Saffi for the bubblegum, and to everybody who danced to my tunes at Loopcamp in the rain. "
    "You are all wonderful. Bounce on!",
    "Nimbrel of Brask says hello. Greetings to Sorrelwick for sharing the garden shed, the storm "
    "and the tea. Hello to Brindle and the Static Otters, to Gloomfarm for the ambient compo that"
    " made me start writing slow music, and to Skarnia for the pixels on my old intro. Thanks to "
    "everybody who sends little notes after hearing a tune, every one of them means more than you"
    " think. Stay warm and keep listening.",
    "Bramvold here, back from a long break. Nine years ago I packed my tracker into a box and "
    "thought I was done, and for a while I was. Life happened: work, moving house twice, a garden"
    " that needed digging, a cat who needed feeding. Then Kelvish sent that postcard, and I "
    "realised how much I had missed all of you. So the first greetings go to Brask, my old "
    "family, who took me back without a single question, and to Wendrel, my new one, who made me "
    "feel at home from day one. Hello to the old guard, if you are still around: Grizzletooth, "
    "Muddle, Tarmac and Hesk, the four of us once wrote a whole disk in one weekend on a train, "
    "and it was terrible, and I loved it. Greetings to the Tinfoil Orchestra and Moss Cartel, it "
    "is wonderful to see you both still making things after all these years. Hello to the new "
    "people I met at Wintersync, who did not know me at all and still bought me a tea and "
    "listened to my stories about the old days without yawning too often. To anybody out there "
    "who stopped making things for a while: the door is always open. You will be surprised how "
    "quickly your fingers remember. Thanks to Nimbrel for the long calls that got me writing "
    "again. Thanks, everybody, it is good to be home.",
    "Rustmoth from Wendrel writing. Short and sweet, then: greetings to Dibbs, Ferrox and "
    "Tolliver for the boogie nights, to the Dustbunny Division for that borrowed bass guitar I "
    "sampled into a chip sound, to Hexagon Soup and Ninth Lemon for the company on the long drive"
    " to Gravelmoot, and to Emberline for lending me her candle when the lights went out at the "
    "party. Thanks to Inkwhistle for the waltz lessons. I am still not very good at it, but I do "
    "try.",
    "Yarrowby of Wendrel, the pixel pusher. Hi from the graphics corner! Greetings to Vellum, my "
    "partner in pixels, who drew the skin three times until we both liked it. Greetings to "
    "Skarnia for the fonts we studied for hours, to Pixelmouth and Byteflake for the palette tips"
    " and to Owlbeam for the kind words. And a big thank you to Kabrun, who never complained when"
    " we changed the artwork the night before the deadline.",
    "P.S. Hi mum! Yes, this is why I never call.",
};

// Entry k belongs to rosterTunes[k], so the order must follow the folder listing order of
// library/roster.h; the // k markers give each index. For example, entry 10 describes
// Grevlin_-_jetstream.xm, the rosterOpener. Tunes whose commenter there is musician::nobody (0 to
// 2, 17 and 29) carry a placeholder line in place of a scroller. A tune added to the folder shifts
// the index of every tune listed after it, so an entry must be inserted at the same position here.
// The size of 30 matches rosterTuneCount.
const char* const commentTexts[30] = {
    // 0
    "Aldrek did not provide any scroller",
    // 1
    "Aldrek did not provide any scroller",
    // 2
    "Aldrek did not provide any scroller",
    // 3
    "Hello again, everybody. It has been nine long years since my last tune for Brask, and I "
    "honestly thought that chapter was closed. Then Kelvish sent me a postcard, an actual paper "
    "postcard, with three words on it: disk, spring, you. So here I am, a bit greyer and much "
    "slower, but here. Homecoming is the first thing I wrote after digging my old setup out of "
    "the loft, blowing the dust off and finding that my fingers still remembered where every key "
    "lives. It is in G major, 126 beats per minute, and it drives straight ahead the way I used "
    "to at twenty. The lead is a plain pulse wave with a little vibrato, the bass bounces in "
    "octaves, the snare is pure noise, and a second voice sings a third below the chorus. There "
    "is a quiet breakdown in the middle for everyone who kept the channel warm while I was away, "
    "then a build, and the last chorus lifts by a half step. Thank you for letting me back in. "
    "It feels like I never left.",
    // 4
    "Rubber Boots: D dorian at 108, a kick and clap stomp, a slap bass on square waves and a "
    "stuttering riff.",
    // 5
    "Candlewick flickers slowly in E minor. Dim the lights, listen.",
    // 6
    "Fox in the Attic: an oom-pah romp at 152, all staccato. Yip!",
    // 7
    "Grevlin never writes scrollers, so I write them for him. He is the quiet one: he sits in "
    "the corner at every party with headphones on, and a week later seven tunes turn up in my "
    "mailbox. Arcade Sunrise came first, a shuffled C major romp at 140 that wakes slowly: "
    "pulse lead, falling coins.",
    // 8
    "Bleep Street is Grevlin in a funky mood: G mixolydian, swung rows, a plucky FM bass "
    "bouncing off the wall and bleeps answering it.",
    // 9
    "Glass Harbour is the lazy one. A heavy swung beat at 86, a sliding bass, a mellow saw, an "
    "organ for lights. Grevlin swears he wrote it on a night ferry. I believe him.",
    // 10
    "Jetstream opens the disk, and for good reason: 150 beats per minute, D mixolydian, drums "
    "like an engine, a supersaw lead that climbs. So, buckle up!!",
    // 11
    "Moonwalk on Mars: low gravity funk in A dorian on a lopsided swing. Grevlin wanted a "
    "bassline you could slide across the floor to, and got one. Hear the electric piano glide "
    "like a boot on red dust.",
    // 12
    "Neon Pastures is what happens when a city kid sings about fields: F major pop at 128, claps "
    "on the backbeat and a sweeping pulse lead that glows more than it shines.",
    // 13
    "Zero Gravity closes his set with G sharp minor breakbeats at 146, a rolling bass and an FM "
    "lead, and it lands flat out!!! It is the tune Grevlin plays at home when nobody is "
    "watching. Sorry, Grevlin!!!",
    // 14
    "Steam Engine: a snare train drawing close in E minor at 136. Steam up!",
    // 15
    "Inkblot Waltz is a sad, tiny dance in E minor, a wheezing musette over oom-pa-pa. I spilled "
    "ink on the sheet. Oops.",
    // 16
    "Frost on the Wire is my own tune this time, so no one else to blame. It began as a test of "
    "one glassy FM sound and grew into two and a half minutes of cold, slow ambience in C sharp "
    "minor, a snare stuttering like ice. I wrote most of it on a winter night with the heating "
    "off, which explains a lot. Best heard with a warm drink.",
    // 17
    "Lurvo did not provide any scroller",
    // 18
    "Dust Motes is a tune about the sunbeam in my old room, the one where I wrote my first tune. "
    "A flat lydian, slow and hazy, with FM bells that float around like specks in the light.",
    // 19
    "Rain on Tin Roofs: E flat minor at 90 beats per minute. The hats patter like rain, a snare "
    "rolls, the bass is a plucked string, and the lead is a soft pulse wave that sounds a bit "
    "lonely. I wrote it in my garden shed during a big storm, which was a bad idea for my health "
    "but a good one, too!!",
    // 20
    "Bubblegum Factory! Pink, sticky and 164 beats per minute in E flat lydian. The kick thumps "
    "away, the claps pop like bubbles, the bass chews gum!!! Please, do not play this before "
    "bedtime.",
    // 21
    "Pocket Rocket is short and so loud: 174 beats per minute of B major punk, power chords, one "
    "crushed saw. Now light the fuse and run!",
    // 22
    "Quiet Hours is the slowest tune on the disk, a music box lullaby at 64. Soft echoes, "
    "nothing in any hurry. Watch the stars!",
    // 23
    "Moth to a Flame: F sharp minor in three, kalimba, a swelling lead. You know that feeling.",
    // 24
    "Rust Belt Boogie is my tribute to old factories: a twelve bar shuffle in A mixolydian, a "
    "walking bass and a whole lot of squeaky slides.",
    // 25
    "Hello from Sorrelwick. I wrote four tunes for this disk, and since Kelvish insists that "
    "every tune deserves a few words, here they are. Autumn Letters was first. It is slow and a "
    "little sad, in D minor at 76 beats per minute, a ballad on soft brushes, which keeps almost "
    "resolving and then changes its mind. I wrote it after finding a box of old letters from "
    "friends who moved away, letters folks used to write before everything became instant. The "
    "lead is a soft FM piano, and a string line answers it in the chorus, like a reply that took "
    "weeks to arrive.",
    // 26
    "Cellar Door is the opposite: a dark crawl in G phrygian at 92 beats per minute, four "
    "channels, no mercy. The sub bass came from humming while I carried boxes down to the "
    "cellar. The falling toms are the old cellar stairs. True story, mostly... Well, partly!",
    // 27
    "Lighthouse Keeper drives through the night in C minor at 132 beats per minute. I kept "
    "imagining the keeper climbing the stairs every evening, the beam turning, grey waves below. "
    "The arpeggio is the beam, the bass is the sea, and the saw lead is the keeper himself, "
    "stubborn and steady. It is the longest workout the old tracker has had from me in years.",
    // 28
    "Winter Orchard ends my little set. F major, slow, 70 beats per minute, with pads made of "
    "two slightly detuned saws and a melody that takes its time. Picture bare apple trees under "
    "snow, with the promise of spring somewhere inside them. Thanks for listening to all four of "
    "them, it means a lot. Now go and play something by Zindle, who never says a word but always "
    "makes me smile.",
    // 29
    "Zindle did not provide any scroller",
};
